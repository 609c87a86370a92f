#include "application.h"

#include "accessiblegrid.h"
#include "accessiblespeedbutton.h"
#include "apptitle.h"
#include "control.h"
#include "form.h"

#include <QAccessible>
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

// What the window and a message box draw from the cache, with room to spare.
constexpr int kPixmapCacheKiB = 512;

TApplication *Application = nullptr;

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

// The window's colours: the Fusion style's light palette, written out here
// because the style takes its palette from the desktop's theme when one is
// loaded (QT_QPA_PLATFORMTHEME names it), and a dark theme would put light
// text on the grid's silver. Every colour is marked as the program's own, so
// no theme, at start or when it changes, fills one in. Rows: active,
// disabled, inactive; columns: QPalette's colour roles in their order.
static_assert(QPalette::NColorGroups == 3 && QPalette::NColorRoles == 21 && QPalette::NoRole == 17,
              "the table follows Qt 6's colour groups and roles");
constexpr QRgb kPalette[QPalette::NColorGroups][QPalette::NColorRoles] = {
    {0xff000000, 0xffefefef, 0xffffffff, 0xffcacaca, 0xff9f9f9f, 0xffb8b8b8, 0xff000000, 0xffffffff, 0xff000000,
     0xffffffff, 0xffefefef, 0xff767676, 0xff308cc6, 0xffffffff, 0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0,
     0xffffffdc, 0xff000000, 0x80000000},
    {0xffbebebe, 0xffefefef, 0xffffffff, 0xffcacaca, 0xffbebebe, 0xffb8b8b8, 0xffbebebe, 0xffffffff, 0xffbebebe,
     0xffefefef, 0xffefefef, 0xffb1b1b1, 0xff919191, 0xffffffff, 0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0,
     0xffffffdc, 0xff000000, 0x80000000},
    {0xff000000, 0xffefefef, 0xffffffff, 0xffcacaca, 0xff9f9f9f, 0xffb8b8b8, 0xff000000, 0xffffffff, 0xff000000,
     0xffffffff, 0xffefefef, 0xff767676, 0xff308cc6, 0xffffffff, 0xff0000ff, 0xffff00ff, 0xfff7f7f7, 0,
     0xffffffdc, 0xff000000, 0x80000000},
};

QPalette WindowPalette()
{
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role != QPalette::NoRole)
                palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                                 QColor::fromRgba(kPalette[group][role]));
        }
    }
    return palette;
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

// --help and --version answer on the terminal, with no window and no display;
// every other argument is left as it was, for the toolkit.
void AnswerTerminalOptions(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Shows which of the ten DIP switches S1 to S10 set a DMX start address, and the address a switch setting gives."_s);
    // Not Qt's help option: it also offers --help-all, which would list the
    // toolkit's options that this answer on the terminal does not handle.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Displays help on commandline options."_s);
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(arguments); // unknown options are the toolkit's
    if (!parser.isSet(help) && !parser.isSet(version))
        return;
    QCoreApplication terminal(argc, argv);
    QCoreApplication::setApplicationName(u"dipswitch"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(DIPSWITCH_VERSION));
    if (parser.isSet(help))
        parser.showHelp(EXIT_SUCCESS);
    parser.showVersion();
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
{
    AnswerTerminalOptions(argc, argv);
    if (!HasDisplay()) {
        std::fputs("dipswitch: no display to open the window on (DISPLAY is not set)\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    // One style everywhere, so that the window's pixel geometry holds on any desktop.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    // The window brings its own style, palette and font, so the desktop's
    // theme plugin (GTK's, with GTK and its libraries) has nothing to give
    // but its time at start and its colours, which would clash with ours.
    // What is lost: the desktop's cursor-blink and double-click settings.
    QGuiApplication::setDesktopSettingsAware(false);
    // The desktop entry's name: a Wayland compositor finds the program's
    // icon and menu entry by it, an X11 desktop reads it from the window.
    QGuiApplication::setDesktopFileName(u"org.velkaro.dipswitch"_s);
    previousMessageHandler = qInstallMessageHandler(StartupMessageHandler);
    qtApplication_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    for (const StartupMessage &message : std::as_const(startupMessages)) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        previousMessageHandler(message.type, context, message.text);
    }
    startupMessages.clear();
    QApplication::setPalette(WindowPalette());
    // The style keeps pictures of buttons and frames it has drawn, a new set
    // for every message box; one small window needs few. Bounded, memory
    // stays level over a long day instead of filling the default 10 MB.
    QPixmapCache::setCacheLimit(kPixmapCacheKiB);
    Application = this;
}

TApplication::~TApplication()
{
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize()
{
    // The desktop's font of a Windows program, for its message boxes too;
    // one family also spares loading a second one at start.
    QApplication::setFont(ToQFont({u"MS Sans Serif"_s, -13}, QApplication::font()));
    SetApplicationTitle(ApplicationTitleFromPath(QCoreApplication::applicationFilePath()));
    QApplication::setWindowIcon(IconWithSizes(ResourceImage(u":/MAINICON"_s)));
    QAccessible::installFactory(&AccessibleGrid::Factory);
    QAccessible::installFactory(&AccessibleSpeedButton::Factory);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    if (!mainForm_)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (mainForm_ && mainForm_->VisibleAtStart())
        mainForm_->Show();
    QApplication::exec();
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

QString TApplication::Title() const
{
    return ApplicationTitle();
}
