#pragma once

class QImage;
class QWidget;

// The window drawn anew for the page, at 300 dpi or more on paper, so that
// its text and lines print sharp. Throws EPrinter if it cannot be made.
QImage PrintImage(QWidget &widget);
