#include "Dip.h"
#include "nativedesktop.h"
#include "testmain.h"

#include <QFontInfo>

#include <QImageReader>
#include <QScrollBar>

#include "printer.h"

using namespace Qt::StringLiterals;

// The window as it opens: every control where the layout puts it.
class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Application->CreateForm(Form2);
        Form2->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form2));
    }

    void window()
    {
        QCOMPARE(Form2->Caption(), u"Velkaro"_s);
        QCOMPARE(Form2->windowTitle(), u"Velkaro"_s);
        QCOMPARE(Form2->size(), QSize(368, 250));
        // Not resizable by dragging, and maximising cannot enlarge it.
        QCOMPARE(Form2->minimumSize(), QSize(368, 250));
        QCOMPARE(Form2->maximumSize(), QSize(368, 250));
        const Qt::WindowFlags flags = Form2->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QCOMPARE(Form2->BorderStyle(), TBorderStyle::bsSingle);
        QCOMPARE(Form2->Position(), TPosition::poDesktopCenter);
        QCOMPARE(Form2->BiDiMode(), TBiDiMode::bdRightToLeftNoAlign);
        QCOMPARE(Form2->layoutDirection(), Qt::LeftToRight); // positions are never mirrored
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(Form2->Label3->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(Form2->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
        // The design's face in outline, which scales with the display
        // (Windows), or the face with its metrics; never a fallback.
#ifdef Q_OS_WIN
        QCOMPARE(QFontInfo(Form2->font()).family(), u"Microsoft Sans Serif"_s);
#else
        QCOMPARE(QFontInfo(Form2->font()).family(), u"Liberation Sans"_s);
#endif
        QCOMPARE(Form2->font().pixelSize(), 13);
        QVERIFY(!Form2->windowIcon().isNull());
        QCOMPARE(Form2->windowIcon().availableSizes().value(0), QSize(32, 32));
        QCOMPARE(Form2, Application->MainForm());

        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QVERIFY(qAbs(Form2->frameGeometry().center().x() - desktop.center().x()) <= 1);
        QVERIFY(qAbs(Form2->frameGeometry().center().y() - desktop.center().y()) <= 1);
    }

    // A single border: the window manager cannot resize it, nor can a request.
    void resizingKeepsSize()
    {
        Form2->resize(500, 400);
        QCoreApplication::processEvents();
        QCOMPARE(Form2->size(), QSize(368, 250));
    }

    void maximisingKeepsSize()
    {
        Form2->showMaximized();
        // The request and whatever the window system answers are events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(Form2->size(), QSize(368, 250));
        Form2->showNormal();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("autoSized");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("visible");

        QTest::newRow("Label1") << u"Label1"_s << QRect(15, 20, 111, 20) << true << u"DMX-Adresse:"_s << 17 << true;
        QTest::newRow("Label2") << u"Label2"_s << QRect(15, 100, 202, 20) << true << u"DIP-Schalter-Einstellungen"_s << 17 << true;
        QTest::newRow("Label3") << u"Label3"_s << QRect(140, 45, 116, 31) << false << u"ERROR!"_s << 20 << false;
        QTest::newRow("Label4") << u"Label4"_s << QRect(38, 0, 293, 16) << true << QString() << 13 << true;
        QTest::newRow("SpeedButton1") << u"SpeedButton1"_s << QRect(290, 90, 36, 31) << false << QString() << 13 << true;
        QTest::newRow("Button1") << u"Button1"_s << QRect(270, 40, 76, 41) << false << u"E&nde"_s << 13 << true;
        QTest::newRow("StringGrid1") << u"StringGrid1"_s << QRect(15, 125, 336, 81) << false << QString() << 13 << true;
        QTest::newRow("Edit2") << u"Edit2"_s << QRect(15, 45, 116, 33) << false << QString() << 20 << true;
        QTest::newRow("Button2") << u"Button2"_s << QRect(15, 210, 76, 30) << false << u"&English"_s << 13 << true;
        QTest::newRow("Button3") << u"Button3"_s << QRect(275, 210, 76, 30) << false << u"&Deutsch"_s << 13 << true;
        QTest::newRow("Button4") << u"Button4"_s << QRect(144, 210, 76, 30) << false << u"&Français"_s << 13 << true;
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, autoSized);
        QFETCH(QString, caption);
        QFETCH(int, fontHeight);
        QFETCH(bool, visible);

        TControl *control = Form2->FindControl(name);
        QVERIFY(control);
        const QRect actual = control->Widget().geometry();
        if (autoSized) {
            // Sized by the text in a metric-close font: same place, size within 2 pixels.
            QCOMPARE(actual.topLeft(), geometry.topLeft());
            QVERIFY2(qAbs(actual.width() - geometry.width()) <= 2 && qAbs(actual.height() - geometry.height()) <= 2,
                     qPrintable(u"%1 x %2"_s.arg(actual.width()).arg(actual.height())));
        } else {
            QCOMPARE(actual, geometry);
        }
        if (!caption.isNull())
            QCOMPARE(control->Caption(), caption);
        QCOMPARE(control->Widget().font().pixelSize(), fontHeight);
        QCOMPARE(control->Visible(), visible);
        QCOMPARE(control->Widget().isVisible(), visible);
    }

    void tabOrder()
    {
        QList<QWidget *> chain;
        QWidget *widget = Form2->Edit2;
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                chain << widget;
            widget = widget->nextInFocusChain();
        } while (widget != Form2->Edit2);
        const QList<QWidget *> expected = {Form2->Edit2, Form2->Button1, Form2->StringGrid1,
                                           Form2->Button2, Form2->Button3, Form2->Button4};
        QCOMPARE(chain, expected);
        QCOMPARE(Form2->SpeedButton1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(Form2->Label3->TabOrder(), -1);
    }

    void editHasFocusWithTextSelected()
    {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form2->Edit2));
        QCOMPARE(Form2->Edit2->selectedText(), Form2->Edit2->Text());
        QVERIFY(!Form2->Edit2->Text().isEmpty());
    }

    void switchGrid()
    {
        TStringGrid *grid = Form2->StringGrid1;
        QCOMPARE(grid->ColCount(), 10);
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(grid->FixedCols(), 0);
        QCOMPARE(grid->FixedRows(), 1);
        QCOMPARE(grid->DefaultColWidth(), 32);
        // No scroll bars, and nothing to scroll to: every cell lies inside.
        QVERIFY(grid->findChildren<QScrollBar *>().isEmpty());
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                QVERIFY(grid->rect().contains(grid->CellRect(col, row)) || grid->CellRect(col, row).isEmpty());
        QCOMPARE(grid->Color(), QColor(0xC0, 0xC0, 0xC0));
        for (int col = 0; col < 10; ++col) {
            QCOMPARE(grid->Cells(col, 0), u"S%1"_s.arg(col + 1));
            QCOMPARE(grid->Cells(col, 2), u"OFF"_s);
            QCOMPARE(grid->Cells(col, 3), QString());
        }
        QCOMPARE(grid->RowHeights(1), 24);
        QCOMPARE(grid->RowHeights(3), 0);
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(grid->Col(), 0);
        // Every column and every visible row fits inside the control.
        QVERIFY(grid->rect().contains(grid->CellRect(9, 2).adjusted(0, 0, 2, 2)));
    }

    void glyph()
    {
        const QImage normal = Form2->SpeedButton1->GlyphFor(true).toImage();
        const QImage disabled = Form2->SpeedButton1->GlyphFor(false).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QVERIFY(normal.hasAlphaChannel());
        QVERIFY(normal != disabled);
    }

    // On a screen of twice the resolution (CTest runs this at scale 2 too)
    // the printer is drawn from its picture made for that size: the screen's
    // pixels hold detail a blown-up 16 pixel picture cannot have, where each
    // of its pixels would be a square of four. At scale 1 it is the 16 pixel
    // picture, pixel for pixel.
    void glyphIsDrawnForTheScale()
    {
        const qreal ratio = Form2->devicePixelRatioF();
        const QImage button = Form2->SpeedButton1->grab().toImage();
        QCOMPARE(button.size(), QSize(36, 31) * ratio);
        const QRect glyph(QPoint(10, 7) * ratio, QSize(16, 16) * ratio); // centred in the button
        int finerThanBlowUp = 0;
        for (int y = glyph.top(); y < glyph.bottom(); y += 2)
            for (int x = glyph.left(); x < glyph.right(); x += 2) {
                const QRgb p = button.pixel(x, y);
                finerThanBlowUp +=
                    p != button.pixel(x + 1, y) || p != button.pixel(x, y + 1) || p != button.pixel(x + 1, y + 1);
            }
        if (ratio >= 2) {
            QVERIFY2(finerThanBlowUp > 20, qPrintable(QString::number(finerThanBlowUp)));
        } else {
            const QImage picture = Form2->SpeedButton1->GlyphFor(true).toImage();
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (qAlpha(picture.pixel(x, y)) == 255)
                        QCOMPARE(button.pixel(glyph.topLeft() + QPoint(x, y)), picture.pixel(x, y));
        }
        // The printout keeps the size of the window on a screen of its
        // logical resolution, whatever the scale.
        QCOMPARE(PrintedSize(Form2->size(), 1200, 1200, Form2->logicalDpiX(), Form2->logicalDpiY()),
                 QSize(4600, 3125));
    }

    // The window's icon comes in the sizes desktops ask for, the small ones
    // drawn for their size rather than scaled down.
    void windowIconSizes()
    {
        const QIcon icon = Form2->windowIcon();
        for (const int size : {16, 22, 24, 32, 48, 64})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        QImageReader drawn(u":/icons/sizes/16.png"_s, "PNG");
        QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                 drawn.read().convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(QApplication::windowIcon().availableSizes(), icon.availableSizes());
    }
};

DIPSWITCH_TEST_MAIN(TestWindow)
#include "tst_window.moc"
