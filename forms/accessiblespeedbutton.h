#pragma once

#include <QAccessibleWidget>

class TSpeedButton;

// What assistive technology sees of a speed button: a button named by its
// accessible name, pressed by its press action or by its shortcut, which it
// tells as its key, since the button itself never has the keyboard.
class AccessibleSpeedButton : public QAccessibleWidget
{
public:
    explicit AccessibleSpeedButton(TSpeedButton *button);

    static QAccessibleInterface *Factory(const QString &className, QObject *object);

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

private:
    TSpeedButton *Button() const;
};
