#pragma once

#include <QSize>
#include <QtMath>

#include <chrono>
#include <stdexcept>

// What every way to a printer shares: how it fails, and how large the page is.

// How long one print may keep the window waiting on the print system, all
// its requests together; the report follows at once.
inline constexpr std::chrono::seconds kPrintPatience{8};

// Called between the short waits on the print system: the window paints and
// answers the desktop's pings, so it never looks hung; the user's clicks and
// keys wait, and are dropped when the print is over.
void KeepWindowAlive();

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
