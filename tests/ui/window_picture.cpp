// The README's picture of the window: built offscreen, address 517 typed in,
// the caret held steady, the client area saved as PNG. The same window gives
// the same file, byte for byte.
//   window_picture OUTPUT.png
#include "testmain.h"
#include "windowfixture.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: window_picture OUTPUT.png\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    // A blinking caret would make every picture a coin toss.
    QApplication::setCursorFlashTime(0);
    WindowFixture window;
    // An address worth looking at: 517 sets S1, S3 and S10.
    QTest::keyClicks(window->Edit2, QStringLiteral("517"));
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "window_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
