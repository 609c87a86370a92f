#pragma once

#include "tobject.h"

#include <QColor>
#include <QFont>
#include <QString>

class QJsonValue;
class QWidget;
class TForm;

// Colours by the names the layout uses (clBtnFace, clSilver, clWindowText).
QColor ColorFromName(const QString &name);

// Applies a layout font ({"Name", "Height", "Charset", "Color", "Style"}) on
// top of an inherited one. A negative height is the character height in pixels.
QFont FontFromLayout(QFont base, const QJsonValue &font);

// What every control of a form shares: a name, bounds in the form's client
// area, visibility, a font, a place in the tab order and layout properties.
class TControl : public TObject
{
public:
    explicit TControl(QWidget &widget);

    QString Name() const { return name_; }
    void SetName(const QString &name);

    void SetBounds(int left, int top, int width, int height);

    bool Visible() const;
    void SetVisible(bool visible);

    // -1 for controls that never take the keyboard focus.
    int TabOrder() const { return tabOrder_; }

    virtual QString Caption() const;
    virtual void SetCaption(const QString &caption);

    // Layout properties by name; an unknown name is an ELayoutError.
    virtual void SetProperty(const QString &name, const QJsonValue &value);
    // Layout events by name ("OnClick"); an unknown event or a handler of the
    // wrong signature is an ELayoutError.
    virtual void BindEvent(const QString &event, const THandler &handler);
    // While a layout is being read, setting properties fires no events.
    void BeginLoading() { loading_ = true; }
    void EndLoading();

    QWidget &Widget() const { return widget_; }

protected:
    // Runs once every property of the layout has been set.
    virtual void Loaded() {}
    void Fire(const TNotifyEvent &event);
    [[noreturn]] void Unknown(const QString &what, const QString &name) const;
    static TNotifyEvent NotifyHandler(const THandler &handler, const QString &event);

private:
    QWidget &widget_;
    QString name_;
    int tabOrder_ = -1;
    bool loading_ = false;
};
