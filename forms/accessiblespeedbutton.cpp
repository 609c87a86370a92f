/*
 * Presents a speed button to assistive technology, adding its shortcut, its down state and a press
 * action to what Qt reports for a plain widget. Queries and actions go straight to the button, so
 * no state is kept here.
 */
#include "accessiblespeedbutton.h"

#include "speedbutton.h"

AccessibleSpeedButton::AccessibleSpeedButton(TSpeedButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

QAccessibleInterface *AccessibleSpeedButton::Factory(const QString &, QObject *object)
{
    if (auto *button = dynamic_cast<TSpeedButton *>(object))
        return new AccessibleSpeedButton(button);
    return nullptr;
}

TSpeedButton *AccessibleSpeedButton::Button() const
{
    return static_cast<TSpeedButton *>(widget());
}

QString AccessibleSpeedButton::text(QAccessible::Text type) const
{
    // The shortcut is written as the platform shows it to users; keyBindingsForAction returns this
    // same text.
    if (type == QAccessible::Accelerator)
        return Button()->shortcut().toString(QKeySequence::NativeText);
    return QAccessibleWidget::text(type);
}

QAccessible::State AccessibleSpeedButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = Button()->isDown();
    return state;
}

QStringList AccessibleSpeedButton::actionNames() const
{
    return {pressAction()};
}

void AccessibleSpeedButton::doAction(const QString &name)
{
    // Other action names are ignored.
    if (name == pressAction())
        Button()->click();
}

QStringList AccessibleSpeedButton::keyBindingsForAction(const QString &name) const
{
    // Without a shortcut the list is empty rather than holding one empty string.
    if (name != pressAction() || Button()->shortcut().isEmpty())
        return {};
    return {text(QAccessible::Accelerator)};
}
