#include "announcer.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <map>

namespace {

// The window's notice: a notification with the text as its name. It belongs
// to the window but takes no place among its controls, like a message that
// comes and goes. Screen readers take a notification that starts showing as
// something to say at once, wherever the keyboard is.
class AccessibleNotice : public QAccessibleInterface
{
public:
    explicit AccessibleNotice(QWidget *window)
        : window_(window)
    {
    }

    void SetText(const QString &text) { text_ = text; }

    bool isValid() const override { return !window_.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(window_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override { return type == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<QWidget> window_;
    QString text_;
};

std::map<QWidget *, QAccessible::Id> notices;

} // namespace

void AnnounceNotice(QWidget &window, const QString &text)
{
    if (!QAccessible::isActive())
        return;
    auto found = notices.find(&window);
    if (found == notices.end()) {
        found = notices.emplace(&window, QAccessible::registerAccessibleInterface(new AccessibleNotice(&window))).first;
        QObject::connect(&window, &QObject::destroyed, [&window] {
            if (const auto notice = notices.find(&window); notice != notices.end()) {
                QAccessible::deleteAccessibleInterface(notice->second);
                notices.erase(notice);
            }
        });
    }
    QAccessibleInterface *notice = QAccessible::accessibleInterface(found->second);
    static_cast<AccessibleNotice *>(notice)->SetText(text);
    // The new name first: a screen reader that keeps names it has read
    // (Orca 48) would otherwise say the notice before this one again.
    QAccessibleEvent renamed(notice, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
