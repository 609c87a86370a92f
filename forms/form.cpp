#include "form.h"

#include "application.h"
#include "layoutloader.h"
#include "printer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QScreen>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

template <class Enum, std::size_t N>
Enum EnumFromName(const QString &name, const std::array<std::pair<const char16_t *, Enum>, N> &names)
{
    for (const auto &[text, value] : names) {
        if (name == QStringView(text))
            return value;
    }
    throw ELayoutError("unknown setting " + name.toStdString());
}

} // namespace

TForm::TForm(const QString &layoutResource)
    : QWidget(nullptr, Qt::Window)
    , layoutResource_(layoutResource)
{
}

TForm::~TForm() = default;

void TForm::Create()
{
    LoadLayout(*this, layoutResource_);
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        if (!assignedFields_.contains(it.key()))
            throw ELayoutError("the layout has no control for the field " + it.key().toStdString());
    }
    ApplyBorder();
    if (onCreate_)
        Application->Dispatch([this] { onCreate_(this); });
}

void TForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm::SetProperty(const QString &name, const QJsonValue &value)
{
    if (name == u"Caption") {
        SetCaption(value.toString());
    } else if (name == u"ClientWidth") {
        clientSize_.setWidth(value.toInt());
        resize(clientSize_.width(), height());
    } else if (name == u"ClientHeight") {
        clientSize_.setHeight(value.toInt());
        resize(width(), clientSize_.height());
    } else if (name == u"Left" || name == u"Top") {
        // Where the form was designed; used only with poDesigned.
        if (position_ == TPosition::poDesigned)
            move(name == u"Left" ? value.toInt() : x(), name == u"Top" ? value.toInt() : y());
    } else if (name == u"BorderStyle") {
        borderStyle_ = EnumFromName<TBorderStyle, 2>(value.toString(),
            {{{u"bsSizeable", TBorderStyle::bsSizeable}, {u"bsSingle", TBorderStyle::bsSingle}}});
    } else if (name == u"BorderIcons") {
        Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        const QJsonArray icons = value.toArray();
        for (const QJsonValue &icon : icons) {
            const QString iconName = icon.toString();
            if (iconName == u"biSystemMenu")
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            else if (iconName == u"biMinimize")
                flags |= Qt::WindowMinimizeButtonHint;
            else if (iconName == u"biMaximize")
                flags |= Qt::WindowMaximizeButtonHint;
            else
                throw ELayoutError("unknown border icon " + iconName.toStdString());
        }
        setWindowFlags(flags);
    } else if (name == u"Constraints") {
        const QJsonObject limits = value.toObject();
        constraints_.MaxWidth = limits.value(u"MaxWidth").toInt();
        constraints_.MaxHeight = limits.value(u"MaxHeight").toInt();
    } else if (name == u"Position") {
        position_ = EnumFromName<TPosition, 2>(value.toString(),
            {{{u"poDesigned", TPosition::poDesigned}, {u"poDesktopCenter", TPosition::poDesktopCenter}}});
    } else if (name == u"Color") {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ColorFromName(value.toString()));
        setPalette(palette);
        setAutoFillBackground(true);
    } else if (name == u"Font") {
        setFont(FontFromLayout(font(), value));
    } else if (name == u"BiDiMode") {
        biDiMode_ = EnumFromName<TBiDiMode, 4>(value.toString(),
            {{{u"bdLeftToRight", TBiDiMode::bdLeftToRight},
              {u"bdRightToLeft", TBiDiMode::bdRightToLeft},
              {u"bdRightToLeftNoAlign", TBiDiMode::bdRightToLeftNoAlign},
              {u"bdRightToLeftReadingOnly", TBiDiMode::bdRightToLeftReadingOnly}}});
        // Right-to-left text still reads right to left by its own characters;
        // the pixel positions of the controls are never mirrored.
        setLayoutDirection(biDiMode_ == TBiDiMode::bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    } else if (name == u"ParentBiDiMode") {
        // A form has no parent to take its reading order from.
    } else if (name == u"Scaled") {
        scaled_ = value.toBool();
    } else if (name == u"Icon") {
        setWindowIcon(QIcon(value.toString()));
    } else if (name == u"Visible") {
        visibleAtStart_ = value.toBool();
    } else {
        throw ELayoutError("the form has no property " + name.toStdString());
    }
}

void TForm::AddControl(TControl *control)
{
    const auto field = fields_.constFind(control->Name());
    if (field == fields_.cend())
        throw ELayoutError("the form has no field for the control " + control->Name().toStdString());
    (*field)(control);
    assignedFields_.append(control->Name());
    controls_.push_back(control);
}

THandler TForm::FindHandler(const QString &handlerName) const
{
    const auto handler = handlers_.constFind(handlerName);
    if (handler == handlers_.cend())
        throw ELayoutError("the form has no handler named " + handlerName.toStdString());
    return *handler;
}

void TForm::BindEvent(const QString &event, const THandler &handler)
{
    if (event != u"OnCreate")
        throw ELayoutError("the form has no event " + event.toStdString());
    const auto *notify = std::get_if<TNotifyEvent>(&handler);
    if (!notify)
        throw ELayoutError("the handler bound to OnCreate takes the wrong arguments");
    onCreate_ = *notify;
}

TControl *TForm::FindControl(const QString &name) const
{
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [&](const TControl *control) { return control->Name() == name; });
    return found == controls_.end() ? nullptr : *found;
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
    for (const TControl *control : controls_) {
        if (control->TabOrder() >= 0 && control->Visible()
            && (!first || control->TabOrder() < first->TabOrder()))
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
    PrintWidget(*this);
}
