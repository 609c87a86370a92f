#pragma once

class QWidget;

// Prints the widget's image as one page on the default printer, at the top
// left of the printable area and at the size it has on a screen of the
// system's logical resolution. Failures are thrown as EPrinter.
void PrintWidget(QWidget &widget);
