#pragma once

#include <QSize>
#include <QtMath>

#include <stdexcept>

class QString;
class QWidget;

// A failure of the print system, in words for the user.
class EPrinter : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The size in printer dots of an image of `pixels` screen pixels, so that the
// printout is as large as the image on a screen of the given logical resolution.
inline QSize PrintedSize(QSize pixels, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY)
{
    return {qRound(double(pixels.width()) * printerDpiX / screenDpiX),
            qRound(double(pixels.height()) * printerDpiY / screenDpiY)};
}

// What the print module exports: prints the widget as one page on the
// default printer and leaves `error` empty, or says why it could not.
using PrintWidgetFunction = void (*)(QWidget *widget, QString *error);
inline constexpr char kPrintWidgetSymbol[] = "dipswitchPrintWidget";

// Loads a print module and finds its print function; EPrinter if either fails.
PrintWidgetFunction LoadPrintModule(const QString &path);

// Prints the widget as one page on the default printer: drawn at the top left
// of the printable area, at PrintedSize, rendered at the printer's resolution.
// The print system is loaded on the first print, never at start. Throws
// EPrinter when it cannot be loaded, there is no usable default printer, or
// the print system does not accept the job.
void PrintWidget(QWidget &widget);
