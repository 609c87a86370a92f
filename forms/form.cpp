#include "form.h"

#include "dispatch.h"
#include "printer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

TForm::TForm()
    : QWidget(nullptr, Qt::Window)
{
}

TForm::~TForm() = default;

void TForm::Create()
{
    SetupLayout();
    ApplyBorder();
    ApplyTabOrder();
    ApplyReadingOrder();
    if (OnCreate)
        Dispatch([this] { OnCreate(this); });
}

void TForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm::SetClientWidth(int width)
{
    clientSize_.setWidth(width);
    resize(clientSize_.width(), height());
}

void TForm::SetClientHeight(int height)
{
    clientSize_.setHeight(height);
    resize(width(), clientSize_.height());
}

void TForm::SetLeft(int left)
{
    if (position_ == TPosition::poDesigned)
        move(left, y());
}

void TForm::SetTop(int top)
{
    if (position_ == TPosition::poDesigned)
        move(x(), top);
}

void TForm::SetBorderIcons(std::initializer_list<TBorderIcon> icons)
{
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    for (const TBorderIcon icon : icons) {
        switch (icon) {
        case TBorderIcon::biSystemMenu: flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; break;
        case TBorderIcon::biMinimize: flags |= Qt::WindowMinimizeButtonHint; break;
        case TBorderIcon::biMaximize: flags |= Qt::WindowMaximizeButtonHint; break;
        }
    }
    setWindowFlags(flags);
}

void TForm::SetColor(TColor color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorOf(color));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm::SetFont(const TFont &font)
{
    setFont(ToQFont(font, this->font()));
}

void TForm::SetBiDiMode(TBiDiMode mode)
{
    biDiMode_ = mode;
}

void TForm::ApplyReadingOrder()
{
    // Right-to-left reading order takes effect only where the system reads
    // right to left (its locale says so). Every control inherits it, set
    // once all exist so that each hears of it. Without alignment: the
    // controls keep their texts on the side they are designed with, and the
    // pixel positions of controls are never mirrored.
    const bool rightToLeft =
        biDiMode_ == TBiDiMode::bdRightToLeftNoAlign && QLocale::system().textDirection() == Qt::RightToLeft;
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void TForm::SetIcon(const QString &resource)
{
    setWindowIcon(IconWithSizes(ResourceImage(resource)));
}

QList<TControl *> TForm::Controls() const
{
    QList<TControl *> controls;
    for (QObject *child : children()) {
        if (auto *control = dynamic_cast<TControl *>(child))
            controls << control;
    }
    return controls;
}

TControl *TForm::FindControl(const QString &name) const
{
    for (TControl *control : Controls()) {
        if (control->Name() == name)
            return control;
    }
    return nullptr;
}

void TForm::SetScaled(bool scaled)
{
    if (scaled)
        throw std::invalid_argument("a form is not scaled by the screen's resolution");
}

void TForm::ApplyBorder()
{
    if (borderStyle_ == TBorderStyle::bsSingle) {
        // Not resizable; the fixed client size also keeps the outer size at
        // its designed value, so maximising cannot enlarge the window.
        setFixedSize(clientSize_);
    } else {
        resize(clientSize_);
        setMaximumSize(constraints_.MaxWidth > 0 ? constraints_.MaxWidth : QWIDGETSIZE_MAX,
                       constraints_.MaxHeight > 0 ? constraints_.MaxHeight : QWIDGETSIZE_MAX);
    }
}

void TForm::ApplyTabOrder()
{
    QList<TControl *> focusable = Controls();
    focusable.removeIf([](const TControl *control) { return control->TabOrder() < 0; });
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const TControl *a, const TControl *b) { return a->TabOrder() < b->TabOrder(); });
    for (qsizetype i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(&focusable[i - 1]->Widget(), &focusable[i]->Widget());
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window of fixed size stays that size when maximised; not every
    // window system honours the size limits by itself.
    if (event->type() == QEvent::WindowStateChange && borderStyle_ == TBorderStyle::bsSingle
        && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void TForm::PlaceOnDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (position_ != TPosition::poDesktopCenter || !screen)
        return;
    // Before the first show the frame is not known yet; centring again once
    // it is keeps the whole window, frame included, in the middle.
    const QRect desktop = screen->virtualGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(desktop.center());
    move(frame.topLeft());
}

void TForm::FocusFirstControl()
{
    const TControl *first = nullptr;
    for (const TControl *control : Controls()) {
        if (control->TabOrder() >= 0 && control->Visible() && (!first || control->TabOrder() < first->TabOrder()))
            first = control;
    }
    if (first)
        first->Widget().setFocus(Qt::TabFocusReason);
}

void TForm::Show()
{
    const bool firstShow = !shownBefore_;
    if (firstShow) {
        shownBefore_ = true;
        PlaceOnDesktop();
        FocusFirstControl();
    }
    show();
    if (firstShow)
        PlaceOnDesktop();
    activateWindow();
}

void TForm::Print()
{
    const PrintingScope printing(*this);
    PrintWidget(*this);
}
