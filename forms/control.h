#pragma once

#include "tobject.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QImage;
class QWidget;

// The system colours a window is designed with.
enum class TColor { clBtnFace, clSilver, clWhite };
QColor ColorOf(TColor color);

// A picture the program carries as a resource, in XPM unless another format
// built into Qt is named. Read without asking the image plugins, which would
// load a dozen libraries to answer.
QImage ResourceImage(const QString &path, const char *format = "XPM");

// An icon of the picture, with the other sizes drawn of it (the resources in
// :/icons/sizes/), so that a title bar at 16 pixels or a screen at twice the
// resolution draws a picture made for that size, not one scaled.
QIcon IconWithSizes(const QImage &picture);

// While a window is being printed, its controls leave out what only helps on
// screen, such as the mark of where the keyboard is.
class PrintingScope
{
public:
    explicit PrintingScope(QWidget &window);
    ~PrintingScope();
    PrintingScope(const PrintingScope &) = delete;
    PrintingScope &operator=(const PrintingScope &) = delete;

private:
    QWidget &window_;
};
bool BeingPrinted(const QWidget &control);

// A font as designed: a family and a negative height, the character height
// in pixels. Character set, colour and style stay the defaults.
struct TFont
{
    QString Name;
    int Height = -13;
};
QFont ToQFont(const TFont &font, QFont base);

// What every control of a form shares: a name, bounds in the form's client
// area, visibility, a font and a place in the tab order.
class TControl : public TObject
{
public:
    explicit TControl(QWidget &widget);

    QString Name() const;
    void SetName(const QString &name);

    void SetBounds(int left, int top, int width, int height);

    bool Visible() const;
    void SetVisible(bool visible);

    void SetFont(const TFont &font);

    // -1 for controls that never take the keyboard focus.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }

    virtual QString Caption() const { return {}; }

    // What assistive technology calls a control that shows no text of its own.
    void SetAccessibleName(const QString &name);

    QWidget &Widget() const { return widget_; }

protected:
    // Runs the handler bound to an event, if any, through the dispatch point.
    void Fire(const TNotifyEvent &event);

private:
    QWidget &widget_;
    int tabOrder_ = -1;
};
