#include "application.h"

#include "accessiblegrid.h"
#include "apptitle.h"
#include "control.h"
#include "form.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

TApplication *Application = nullptr;

namespace {

bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true; // offscreen, vnc and the like bring their own screen
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QtMessageHandler previousMessageHandler = nullptr;

// While Qt connects to the window system, a failure is fatal to Qt; say so in
// one line and end, instead of aborting with a core dump.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        previousMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "dipswitch: cannot open the window: %s\n", message.section(u'\n', 0, 0).toLocal8Bit().constData());
    std::_Exit(EXIT_FAILURE);
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
{
    if (!HasDisplay()) {
        std::fputs("dipswitch: no display to open the window on (DISPLAY is not set)\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    // One style everywhere, so that the window's pixel geometry holds on any desktop.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    previousMessageHandler = qInstallMessageHandler(StartupMessageHandler);
    qtApplication_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    QApplication::setPalette(QApplication::style()->standardPalette());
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
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ResourceImage(u":/MAINICON"_s))));
    QAccessible::installFactory(&AccessibleGrid::Factory);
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
