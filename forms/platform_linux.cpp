// The Linux desktop: X11 or Wayland, Liberation fonts, Qt's message box, and
// printing through CUPS in a module loaded on the first print.
#include "platform.h"

#include "dialogs.h"
#include "moduleloader.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true; // offscreen, vnc and the like bring their own screen
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The display the window system is asked for, as the user named it.
QString DisplayName()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY", u"wayland-0"_s);
    if (platform.startsWith(u"wayland") || (platform.isEmpty() && x11.isEmpty()))
        return u"Wayland display "_s + wayland;
    return x11;
}

QtMessageHandler previousMessageHandler = nullptr;

struct StartupMessage
{
    QtMsgType type;
    // Where Qt logs from, these point to static text.
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};
QList<StartupMessage> startupMessages;

// Qt's own words on why the window system could not be started, on one line:
// what it said while trying, else its final message.
QString QtReason(const QString &fatalMessage)
{
    QStringList reasons;
    for (const StartupMessage &message : std::as_const(startupMessages))
        if (message.type != QtDebugMsg && message.type != QtInfoMsg)
            reasons << message.text.simplified();
    if (reasons.isEmpty())
        reasons << fatalMessage.section(u'\n', 0, 0).simplified();
    return reasons.join(u"; "_s);
}

// Whether Qt failed because it could not reach the display it was given,
// rather than for a reason of its own (a missing or unknown platform plugin).
bool DisplayUnreachable()
{
    for (const StartupMessage &message : std::as_const(startupMessages)) {
        const QByteArrayView category(message.category ? message.category : "");
        if ((category == "qt.qpa.xcb" && message.text.contains(u"could not connect to display"_s))
            || message.text.startsWith(u"Failed to create wl_display"_s))
            return true;
    }
    return false;
}

// While Qt connects to the window system its messages wait: if the
// connection fails, Qt ends the program with advice that does not apply (to
// reinstall it), so one line of ours says what happened instead, keeping
// Qt's reason when it is not the display. If it succeeds, the messages are
// passed on as they came.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        startupMessages.append({type, context.file, context.line, context.function, context.category, message});
        return;
    }
    if (DisplayUnreachable())
        std::fprintf(stderr, "dipswitch: the display %s could not be opened\n", DisplayName().toLocal8Bit().constData());
    else
        std::fprintf(stderr, "dipswitch: the window system could not be started: %s\n",
                     QtReason(message).toLocal8Bit().constData());
    std::_Exit(EXIT_FAILURE);
}

} // namespace

std::unique_ptr<QApplication> StartWindowSystem(int &argc, char **argv)
{
    if (!HasDisplay()) {
        std::fputs("dipswitch: no display to open the window on (DISPLAY is not set)\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    // The desktop entry's name: a Wayland compositor finds the program's
    // icon and menu entry by it, an X11 desktop reads it from the window.
    QGuiApplication::setDesktopFileName(u"org.velkaro.dipswitch"_s);
    previousMessageHandler = qInstallMessageHandler(StartupMessageHandler);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    for (const StartupMessage &message : std::as_const(startupMessages)) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        previousMessageHandler(message.type, context, message.text);
    }
    startupMessages.clear();
    return application;
}

QString FontFamily(const QString &designed)
{
    // The window's family is a Windows one; Liberation Sans has its metrics.
    // Named directly, the font database never goes looking for the original.
    return designed == u"MS Sans Serif" ? u"Liberation Sans"_s : designed;
}

void ShowErrorBox(const QString &text)
{
    ShowErrorMessage(text);
}

void PrintOnDefaultPrinter(QWidget &widget, QString *error)
{
    // Installed and built alike, the module lies at the same place relative
    // to the program.
    static const PrintWidgetFunction print = LoadPrintModule(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" DIPSWITCH_PRINT_MODULE));
    print(&widget, error);
}
