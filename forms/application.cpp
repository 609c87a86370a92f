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
