#pragma once

#include <QString>

#include <memory>

class QApplication;
class QWidget;

// What differs between the desktops the program runs on, one function a
// concern. platform_linux.cpp and platform_windows.cpp hold the two ways side
// by side; the build takes one of them.

// Connects to the window system and returns the application object. Ends the
// program with a one-line message when no window can be opened.
std::unique_ptr<QApplication> StartWindowSystem(int &argc, char **argv);

// The family that draws the font a layout names.
QString FontFamily(const QString &designed);

// The default error report's box: modal, the application title as its
// caption, the error symbol and "OK". Returns when it is closed.
void ShowErrorBox(const QString &text);

// Prints the widget as one page on the default printer (see PrintWidget).
// Leaves `error` empty, or says why the page was not printed.
void PrintOnDefaultPrinter(QWidget &widget, QString *error);
