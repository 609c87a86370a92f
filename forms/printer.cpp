#include "printer.h"

#include <QWidget>

void PrintWidget(QWidget &)
{
}
