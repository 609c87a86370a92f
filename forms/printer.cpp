#include "printer.h"

#include "platform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

namespace {

// Swallows what the user gave while the window could not answer.
class InputSwallower : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

// Clicks and keys that arrived while the window waited for the print system
// were aimed at a window that did not answer: acted on now, a second click
// on the printer would print again, an Enter would close the report unread.
void DiscardInputGivenWhileWaiting()
{
    InputSwallower swallower;
    QCoreApplication::instance()->installEventFilter(&swallower);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&swallower);
}

} // namespace

void PrintWidget(QWidget &widget)
{
    QString error;
    PrintOnDefaultPrinter(widget, &error);
    DiscardInputGivenWhileWaiting();
    if (!error.isEmpty())
        throw EPrinter(error.toStdString());
}
