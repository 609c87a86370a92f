#pragma once

#include "control.h"
#include "tobject.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

enum class TBorderStyle { bsSizeable, bsSingle };
enum class TPosition { poDesigned, poDesktopCenter };
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

struct TSizeConstraints
{
    int MaxWidth = 0;  // outer size, 0 for no limit
    int MaxHeight = 0;
};

// A top-level window whose controls, settings and event bindings come from a
// layout resource. A derived form publishes its control fields and handlers
// by name in its constructor; Create() builds the layout against them.
class TForm : public QWidget, public TObject
{
public:
    explicit TForm(const QString &layoutResource);
    ~TForm() override;

    // Builds the controls from the layout, then runs the construction handler.
    void Create();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption);

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    TBorderStyle BorderStyle() const { return borderStyle_; }
    TPosition Position() const { return position_; }
    TBiDiMode BiDiMode() const { return biDiMode_; }
    TSizeConstraints Constraints() const { return constraints_; }
    bool Scaled() const { return scaled_; }

    bool VisibleAtStart() const { return visibleAtStart_; }
    void Show();

    // Prints the client area on the default printer, at the size it has on screen.
    void Print();

    TControl *FindControl(const QString &name) const;
    const std::vector<TControl *> &Controls() const { return controls_; }

    // Used by the layout loader.
    void SetProperty(const QString &name, const QJsonValue &value);
    void AddControl(TControl *control);
    THandler FindHandler(const QString &handlerName) const;
    void BindEvent(const QString &event, const THandler &handler);

protected:
    void changeEvent(QEvent *event) override;

    template <class Control>
    void Publish(const QString &name, Control *&field)
    {
        fields_.insert(name, [name, &field](TControl *control) {
            field = dynamic_cast<Control *>(control);
            if (!field)
                throw ELayoutError(name.toStdString() + " in the layout is not of its field's class");
        });
    }

    template <class Form>
    void Publish(const QString &name, void (Form::*handler)(TObject *))
    {
        handlers_.insert(name, TNotifyEvent([this, handler](TObject *sender) {
                             (static_cast<Form *>(this)->*handler)(sender);
                         }));
    }

    template <class Form>
    void Publish(const QString &name, void (Form::*handler)(TObject *, QChar &))
    {
        handlers_.insert(name, TKeyPressEvent([this, handler](TObject *sender, QChar &key) {
                             (static_cast<Form *>(this)->*handler)(sender, key);
                         }));
    }

private:
    void ApplyBorder();
    void PlaceOnDesktop();
    void FocusFirstControl();

    QString layoutResource_;
    QHash<QString, std::function<void(TControl *)>> fields_;
    QHash<QString, THandler> handlers_;
    std::vector<TControl *> controls_;
    QStringList assignedFields_;
    TNotifyEvent onCreate_;

    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    TBiDiMode biDiMode_ = TBiDiMode::bdLeftToRight;
    TSizeConstraints constraints_;
    QSize clientSize_;
    bool scaled_ = true;
    bool visibleAtStart_ = false;
    bool shownBefore_ = false;
};
