#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>

class QWidget;

// The paper the default printer takes, and its unprintable rim, in millimetres.
struct PaperGeometry
{
    QSizeF size;
    QMarginsF margins;
};

// Dots per inch of the page's coordinates: the printed size is rounded to
// whole dots of this resolution.
inline constexpr int kPageDpi = 1200;

// The one page of a print as PDF, made in memory: the widget's image at the
// top left of the printable area, as large as on a screen of the widget's
// logical resolution. The image is drawn afresh at 300 dpi or more and stored
// losslessly, so text and lines stay sharp. Throws EPrinter if it cannot be made.
QByteArray MakePage(QWidget &widget, const PaperGeometry &paper);
