#pragma once

#include "control.h"
#include "tobject.h"

#include <QWidget>

#include <initializer_list>

enum class TBorderStyle { bsSizeable, bsSingle };
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize };
enum class TPosition { poDesigned, poDesktopCenter };
enum class TBiDiMode { bdLeftToRight, bdRightToLeftNoAlign };

struct TSizeConstraints
{
    int MaxWidth = 0; // outer size, 0 for no limit
    int MaxHeight = 0;
};

// A top-level window. A derived form builds its controls and binds their
// events in SetupLayout(); Create() runs it, then the construction handler.
class TForm : public QWidget, public TObject
{
public:
    TForm();
    ~TForm() override;

    // Builds the controls, then runs OnCreate.
    void Create();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption);

    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // Where the form was designed; used only with poDesigned.
    void SetLeft(int left);
    void SetTop(int top);

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style) { borderStyle_ = style; }
    void SetBorderIcons(std::initializer_list<TBorderIcon> icons);
    // Outer size limits; a single border fixes the size anyway.
    void SetConstraints(TSizeConstraints constraints) { constraints_ = constraints; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    void SetColor(TColor color);
    void SetFont(const TFont &font);
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode mode);
    // Positions, sizes and fonts are pixels as designed on every screen: a
    // layout that asks to be scaled by the screen's resolution is refused.
    void SetScaled(bool scaled);
    void SetIcon(const QString &resource);

    bool VisibleAtStart() const { return visibleAtStart_; }
    void SetVisible(bool visible) { visibleAtStart_ = visible; }
    void Show();

    // Prints the client area on the default printer, at the size it has on screen.
    void Print();

    TControl *FindControl(const QString &name) const;

    TNotifyEvent OnCreate;

protected:
    // Creates the controls with their settings, then binds their events:
    // events are silent while the window is being built.
    virtual void SetupLayout() = 0;

    // A control of this form: created with its name and bounds, the first
    // columns of a design table.
    template <class Control>
    Control *Add(const QString &name, int left, int top, int width, int height)
    {
        auto *control = new Control(this);
        control->SetName(name);
        control->SetBounds(left, top, width, height);
        return control;
    }

    template <class Form>
    TNotifyEvent Bind(void (Form::*handler)(TObject *))
    {
        return [form = static_cast<Form *>(this), handler](TObject *sender) { (form->*handler)(sender); };
    }

    template <class Form>
    TKeyPressEvent Bind(void (Form::*handler)(TObject *, QChar &))
    {
        return [form = static_cast<Form *>(this), handler](TObject *sender, QChar &key) { (form->*handler)(sender, key); };
    }

    void changeEvent(QEvent *event) override;

private:
    QList<TControl *> Controls() const;
    void ApplyBorder();
    void ApplyTabOrder();
    void ApplyReadingOrder();
    void PlaceOnDesktop();
    void FocusFirstControl();

    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    TBiDiMode biDiMode_ = TBiDiMode::bdLeftToRight;
    TSizeConstraints constraints_;
    QSize clientSize_;
    bool visibleAtStart_ = false;
    bool shownBefore_ = false;
};
