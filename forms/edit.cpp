#include "edit.h"

#include "dispatch.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
    , TControl(static_cast<QWidget &>(*this))
{
    // The text starts at the left also in right-to-left reading order.
    setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!settingText_)
            Change();
    });
}

void TEdit::SetText(const QString &text)
{
    if (text == this->text())
        return;
    settingText_ = true;
    setText(text);
    settingText_ = false;
    Change();
}

void TEdit::Change()
{
    Fire(OnChange);
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyPress) {
        const QString typed = event->text();
        for (QChar key : typed) {
            Dispatch([&] { OnKeyPress(this, key); });
            // A handler swallows a character by setting it to the null character.
            if (key.isNull()) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // A line edit reads its text in the order the text itself suggests; the
    // keys that set its reading order are how it takes the window's.
    if (event->type() == QEvent::LayoutDirectionChange) {
        QKeyEvent direction(QEvent::KeyPress, isRightToLeft() ? Qt::Key_Direction_R : Qt::Key_Direction_L,
                            Qt::NoModifier);
        QLineEdit::keyPressEvent(&direction);
    }
}

void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Fire(OnClick);
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entering the field other than by the mouse selects the whole text, so
    // typing replaces it; coming back to the window leaves the text alone.
    const Qt::FocusReason reason = event->reason();
    const bool byMouse = reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason;
    const bool windowReturn = reason == Qt::ActiveWindowFocusReason && focusedBefore_;
    if (!byMouse && !windowReturn)
        selectAll();
    focusedBefore_ = true;
}
