/*
 * Sets up the application object, whose constructor fills the global Application used below, then
 * builds the form and handles events until the program quits.
 */
#include "Dip.h"
#include "application.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form2);
    Application->Run();
    return 0;
}
