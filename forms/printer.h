#pragma once

#include <QSize>

#include <stdexcept>

class QWidget;

// A failure of the print system, in words for the user.
class EPrinter : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The size in printer dots of an image of `pixels` screen pixels, so that the
// printout is as large as the image on a screen of the given logical resolution.
QSize PrintedSize(QSize pixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY);

// Prints the widget as one page on the default printer: drawn at the top left
// of the printable area, at PrintedSize, rendered at the printer's resolution.
// Throws EPrinter when there is no usable default printer or the print
// system does not accept the job.
void PrintWidget(QWidget &widget);
