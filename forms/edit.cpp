#include "edit.h"

#include "dispatch.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
    , TControl(static_cast<QWidget &>(*this))
{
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
