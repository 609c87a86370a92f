#include "printer.h"

#include "platform.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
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

// For as long as a print waits on the print system: the wait cursor, and
// every click and key the user gives swallowed, those the window system
// holds back until the end too. They were aimed at a window that was
// busy: acted on, a second click on the printer would print again, an Enter
// would close the report unread.
class WaitingForPrintSystem
{
public:
    WaitingForPrintSystem()
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QCoreApplication::instance()->installEventFilter(&swallower_);
    }
    ~WaitingForPrintSystem()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&swallower_);
        QGuiApplication::restoreOverrideCursor();
    }
    WaitingForPrintSystem(const WaitingForPrintSystem &) = delete;
    WaitingForPrintSystem &operator=(const WaitingForPrintSystem &) = delete;

private:
    InputSwallower swallower_;
};

} // namespace

void PrintWidget(QWidget &widget)
{
    QString error;
    {
        const WaitingForPrintSystem waiting;
        PrintOnDefaultPrinter(widget, &error);
    }
    if (!error.isEmpty())
        throw EPrinter(error.toStdString());
}
