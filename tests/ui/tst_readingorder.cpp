#include "testmain.h"
#include "windowfixture.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Runs of adjacent picture columns that hold dark ink (glyphs, mostly),
// each with the height its ink spans; only inside `area`.
struct Run
{
    int left = 0;
    int inkHeight = 0;
};

QList<Run> InkRuns(const QImage &image, const QRect &area)
{
    QList<Run> runs;
    bool inRun = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 110) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top < 0) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.append({x, 0});
        inRun = true;
        runs.last().inkHeight = qMax(runs.last().inkHeight, bottom - top + 1);
    }
    return runs;
}

} // namespace

// The window's reading order follows the system's locale: right to left
// where the locale reads right to left (the window asks for it), left to
// right elsewhere; either way every control keeps its place and its texts
// their designed side. CTest runs it under several locales.
class TestReadingOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheLocale()
    {
        // A locale missing on this machine must not pass as left to right.
        const bool rightToLeft = qEnvironmentVariableIntValue("DIPSWITCH_EXPECT_RIGHT_TO_LEFT") == 1;
        QCOMPARE(QLocale::system().textDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

        WindowFixture window;
        QCOMPARE(window->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(window->Edit2->geometry(), QRect(15, 45, 116, 33));
        QCOMPARE(window->Label1->pos(), QPoint(15, 20));
        QCOMPARE(window->Label3->geometry(), QRect(140, 45, 116, 31));
        QCOMPARE(window->Button1->geometry(), QRect(270, 40, 76, 41));
        QCOMPARE(window->StringGrid1->geometry(), QRect(15, 125, 336, 81));
        QCOMPARE(window->SpeedButton1->geometry(), QRect(290, 90, 36, 31));
        QCOMPARE(window->Label1->Caption(), u"DMX-Adresse:"_s);

        window->Edit2->SetText(u"-5"_s);
        window->Edit2->clearFocus(); // no caret among the glyphs
        const QImage field = window->Edit2->grab().toImage();
        const QList<Run> glyphs = InkRuns(field, field.rect().adjusted(3, 3, -3, -3));
        QCOMPARE(glyphs.size(), 2);
        // Still at the left: the alignment is not mirrored.
        QVERIFY2(glyphs[0].left < 12, qPrintable(QString::number(glyphs[0].left)));
        // Read right to left, the minus stands after the 5, on the right.
        const bool fiveFirst = glyphs[0].inkHeight > 3 * glyphs[1].inkHeight;
        const bool minusFirst = glyphs[1].inkHeight > 3 * glyphs[0].inkHeight;
        QVERIFY(rightToLeft ? fiveFirst : minusFirst);

        // "DMX-Adresse:" starts at the label's left edge either way; read
        // right to left, its colon comes first, at the left.
        const QImage label = window->Label1->grab().toImage();
        const QList<Run> marks = InkRuns(label, label.rect());
        QVERIFY(!marks.isEmpty());
        QVERIFY2(marks.first().left < 4, qPrintable(QString::number(marks.first().left)));
        const bool colonFirst = marks.first().inkHeight < marks.value(1).inkHeight && marks.first().left < 3;
        QCOMPARE(colonFirst, rightToLeft);
    }
};

DIPSWITCH_TEST_MAIN(TestReadingOrder)
#include "tst_readingorder.moc"
