#include "integertext.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

#include <malloc.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Resident memory once the heap has handed back the pages it holds free, so
// that what is measured is what the program keeps, not how its heap happens
// to be fragmented at that moment.
qint64 ResidentKiB()
{
    malloc_trim(0);
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE) / 1024;
}

qint64 EnvNumber(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

// Characters a user might type: digits, blanks, signs, hexadecimal letters
// and prefixes, a tab, other letters, and digits of other scripts.
const QString kTyped = u"0123456789  +-$xXaAbBcCdDeEfF\tgzO٣５०"_s;

QtMessageHandler testMessageHandler = nullptr;

// The offscreen platform says of every message box that it cannot pass size
// hints on, and the font database of every font it searches in vain for
// digits of another script; thousands of such lines would hide anything
// worth reading.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(u"propagateSizeHints") && !message.contains(u"OpenType support missing"))
        testMessageHandler(type, context, message);
}

// The seed the soak's memory figures were first taken with.
constexpr qint64 kDefaultSeed = 7;

} // namespace

// A long session of random user actions on the window, offscreen. After every
// action the window must be in one of the two states its handlers define, and
// a long session must not leave widgets or memory behind.
// The same seed every run, so a red run replays as it is;
//   DIPSWITCH_SOAK_SEED=N takes another, DIPSWITCH_SOAK_SEED=random a new one
//   each run (printed); DIPSWITCH_SOAK_ACTIONS=N sets the length.
class TestSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomSession()
    {
        const quint64 seed = qEnvironmentVariable("DIPSWITCH_SOAK_SEED") == u"random"_s
                                 ? quint64(std::random_device{}())
                                 : quint64(EnvNumber("DIPSWITCH_SOAK_SEED", kDefaultSeed));
        const qint64 actions = EnvNumber("DIPSWITCH_SOAK_ACTIONS", 100000);
        std::printf("soak: seed %llu, %lld actions\n", static_cast<unsigned long long>(seed), actions);
        std::mt19937_64 random(seed);
        const auto below = [&](int n) { return int(random() % quint64(n)); };

        testMessageHandler = qInstallMessageHandler(QuietMessageHandler);
        WindowFixture window;
        // Every message box the session opens is answered as soon as it shows.
        int boxes = 0;
        QTimer closer;
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++boxes;
                box->button(QMessageBox::Ok)->click();
            }
        });
        closer.start();

        const qsizetype widgetsAtStart = QApplication::allWidgets().size();
        const qint64 memoryAtStart = ResidentKiB();
        WarmUp(window);
        const qint64 memoryAfterWarmUp = ResidentKiB();
        qint64 memoryAfter10000 = 0;
        int lastShown = window.ShownAddress();

        for (qint64 i = 0; i < actions; ++i) {
            const QString action = Act(window, below);
            if (i % 100 == 0)
                QCoreApplication::processEvents(); // paint now and then, as a running window does
            if (!CheckState(window, lastShown)) {
                QFAIL(qPrintable(u"after action %1 (%2), seed %3: field \"%4\", switches %5, ERROR! %6"_s
                                     .arg(i)
                                     .arg(action)
                                     .arg(seed)
                                     .arg(window->Edit2->Text().left(40))
                                     .arg(window.ShownAddress())
                                     .arg(window->Label3->Visible() ? u"shown"_s : u"hidden"_s)));
            }
            if (i + 1 == 10000) {
                memoryAfter10000 = ResidentKiB();
                Report("after 10000", QApplication::allWidgets().size(), memoryAfter10000);
            }
        }
        QCoreApplication::processEvents();
        const qint64 memoryAtEnd = ResidentKiB();
        Report("at start", widgetsAtStart, memoryAtStart);
        Report("warmed up", widgetsAtStart, memoryAfterWarmUp);
        Report("at end", QApplication::allWidgets().size(), memoryAtEnd);
        std::printf("soak: %d message boxes answered\n", boxes);

        qInstallMessageHandler(testMessageHandler);
        QCOMPARE(QApplication::allWidgets().size(), widgetsAtStart);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory in quarantine by design.
        Q_UNUSED(memoryAfter10000);
#else
        if (actions >= 10000) {
            QVERIFY2(memoryAtEnd - memoryAfter10000 <= 2048,
                     qPrintable(u"resident memory grew by %1 KiB after the first 10000 actions"_s
                                    .arg(memoryAtEnd - memoryAfter10000)));
        }
#endif
    }

private:
    // Every kind of action once, the longest paste included, so that the
    // fonts, glyphs and pictures their first use loads are in place before
    // the session starts and its memory is measured.
    static void WarmUp(WindowFixture &window)
    {
        TForm2 *form = window.get();
        for (const QChar typed : kTyped)
            QTest::sendKeyEvent(QTest::Click, form->Edit2, Qt::Key_unknown, QString(typed), Qt::NoModifier);
        QCoreApplication::processEvents();
        QString longest;
        while (longest.size() < 32767)
            longest += kTyped;
        QGuiApplication::clipboard()->setText(longest.left(32767));
        QTest::keyClick(form->Edit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->Edit2, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QTest::keyClick(form->Edit2, Qt::Key_Return); // not a number: the message box
        QTest::mouseClick(form->Label4, Qt::LeftButton);
        for (TButton *button : {form->Button2, form->Button4, form->Button3})
            QTest::mouseClick(button, Qt::LeftButton);
        for (int col = 0; col < switchbank::kSwitchCount; ++col)
            for (int row = 0; row < 3; ++row)
                window.ClickCell(col, row);
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Home})
            QTest::keyClick(form->StringGrid1, key);
        QCoreApplication::processEvents();
    }

    template <class Below>
    static QString Act(WindowFixture &window, const Below &below)
    {
        TForm2 *form = window.get();
        const int roll = below(1000);
        if (roll < 400) {
            const QString typed(kTyped.at(below(int(kTyped.size()))));
            QTest::sendKeyEvent(QTest::Click, form->Edit2, Qt::Key_unknown, typed, Qt::NoModifier);
            return u"type "_s + typed;
        }
        if (roll < 500) {
            QTest::keyClick(form->Edit2, Qt::Key_Backspace);
            return u"backspace"_s;
        }
        if (roll < 515) {
            // Up to the field's limit of 32767 characters, sometimes replacing the text.
            QString text;
            const int length = below(4) == 0 ? 1 + below(32767) : 1 + below(12);
            for (int k = 0; k < length; ++k)
                text += kTyped.at(below(int(kTyped.size())));
            QGuiApplication::clipboard()->setText(text);
            if (below(2) == 0)
                QTest::keyClick(form->Edit2, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form->Edit2, Qt::Key_V, Qt::ControlModifier);
            return u"paste %1 characters"_s.arg(length);
        }
        if (roll < 545) {
            QTest::keyClick(form->Edit2, Qt::Key_Return);
            return u"enter"_s;
        }
        if (roll < 745) {
            const int col = below(10);
            const int row = below(3);
            window.ClickCell(col, row);
            return u"click cell %1,%2"_s.arg(col).arg(row);
        }
        if (roll < 765) {
            const QPoint from = window.CellCentre(below(10), below(3));
            const QPoint to = window.CellCentre(below(10), below(3));
            QTest::mousePress(form->StringGrid1, Qt::LeftButton, {}, from);
            QTest::mouseMove(form->StringGrid1, to);
            QTest::mouseRelease(form->StringGrid1, Qt::LeftButton, {}, to);
            return u"drag"_s;
        }
        if (roll < 885) {
            static const QList<QPair<int, Qt::KeyboardModifiers>> keys = {
                {Qt::Key_Left, {}}, {Qt::Key_Right, {}}, {Qt::Key_Up, {}},
                {Qt::Key_Down, {}}, {Qt::Key_PageUp, {}}, {Qt::Key_PageDown, {}},
                {Qt::Key_Home, {}}, {Qt::Key_End, {}}, {Qt::Key_Home, Qt::ControlModifier},
                {Qt::Key_End, Qt::ControlModifier}};
            const auto &[key, modifiers] = keys.at(below(int(keys.size())));
            QTest::keyClick(form->StringGrid1, Qt::Key(key), modifiers);
            return u"grid key %1"_s.arg(key, 0, 16);
        }
        if (roll < 915) {
            TButton *buttons[] = {form->Button2, form->Button3, form->Button4};
            TButton *button = buttons[below(3)];
            QTest::mouseClick(button, Qt::LeftButton);
            return u"language "_s + button->text();
        }
        if (roll < 920) {
            QTest::mouseClick(form->Label4, Qt::LeftButton);
            return u"notice"_s;
        }
        QTest::mouseClick(form->Edit2, Qt::LeftButton, {}, QPoint(4 + below(100), 16));
        return u"click field"_s;
    }

    // One of the two states: the switches show the address the field reads
    // (clamped, all OFF for 0 and below) with ERROR! hidden; or the field is
    // not a number, ERROR! shows, and the switches keep the last address.
    static bool CheckState(WindowFixture &window, int &lastShown)
    {
        const QString text = window->Edit2->Text();
        const auto address = switchbank::parseIntegerText(text.toStdString());
        const int shown = window.ShownAddress();
        if (window->StringGrid1->Row() != switchbank::kParkingRow)
            return false;
        if (!address)
            return window->Label3->Visible() && shown == lastShown;
        if (*address > switchbank::kMaxAddress)
            return false; // the field clamps every such value to 1023
        lastShown = std::max(0, *address);
        return !window->Label3->Visible() && shown == lastShown;
    }

    static void Report(const char *when, qsizetype widgets, qint64 memory)
    {
        std::printf("soak: %-12s %3lld live widgets, %6lld KiB resident\n", when, static_cast<long long>(widgets),
                    static_cast<long long>(memory));
    }
};

DIPSWITCH_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
