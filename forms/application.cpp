#include "application.h"

#include "accessiblegrid.h"
#include "accessiblespeedbutton.h"
#include "apptitle.h"
#include "control.h"
#include "form.h"
#include "platform.h"

#include <QAccessible>
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleFactory>

#include <cstdlib>

using namespace Qt::StringLiterals;

// What the window and a message box draw from the cache, with room to spare.
constexpr int kPixmapCacheKiB = 512;

TApplication *Application = nullptr;

namespace {

// The window's colours: the Fusion style's light palette, written out here
// because the style takes its palette from the desktop's theme when one is
// loaded (QT_QPA_PLATFORMTHEME names it), and a dark theme would put light
// text on the grid's silver. Every role is named, so a role a later Qt adds
// is left to the style rather than shifting the table; every colour set is
// marked as the program's own, so no theme, at start or when it changes,
// fills one in. Active and inactive windows look alike.
struct RoleColours {
    QPalette::ColorRole role;
    QRgb normal;
    QRgb disabled;
};
constexpr RoleColours kPalette[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Newer Qt marks checked and current things with an accent colour of
    // the desktop's; ours is the highlight.
    {QPalette::Accent, 0xff308cc6, 0xff919191},
#endif
};

QPalette WindowPalette()
{
    QPalette palette;
    for (const RoleColours &colours : kPalette) {
        const QColor normal = QColor::fromRgba(colours.normal);
        palette.setColor(QPalette::Active, colours.role, normal);
        palette.setColor(QPalette::Inactive, colours.role, normal);
        palette.setColor(QPalette::Disabled, colours.role, QColor::fromRgba(colours.disabled));
    }
    return palette;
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
    // One style everywhere, so that the window's pixel geometry holds on any desktop.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    // The window brings its own style, palette and font, so the desktop's
    // theme plugin (GTK's, with GTK and its libraries) has nothing to give
    // but its time at start and its colours, which would clash with ours.
    // What is lost: the desktop's cursor-blink and double-click settings.
    QGuiApplication::setDesktopSettingsAware(false);
    qtApplication_ = StartWindowSystem(argc, argv);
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
