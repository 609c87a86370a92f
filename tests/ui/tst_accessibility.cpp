#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>

using namespace Qt::StringLiterals;
using switchbank::kOffRow;
using switchbank::kOnRow;

namespace {

// Every accessibility event the window sends, as assistive technology would
// get it, and the cells announced as focused: "S3 ON" for switch S3's ON cell.
QList<QPair<QObject *, QAccessible::Event>> events;
QList<QString> focusedNames;

void RecordEvent(QAccessibleEvent *event)
{
    events.append({event->object(), event->type()});
    QAccessibleInterface *target = event->accessibleInterface();
    if (event->type() == QAccessible::Focus && target && target->tableCellInterface())
        focusedNames.append(target->text(QAccessible::Description) + u' ' + target->text(QAccessible::Name));
}

} // namespace

// The window through Qt's accessibility interfaces, the way a screen reader
// reaches it over AT-SPI.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QAccessible::installUpdateHandler(&RecordEvent);
        // The bridge switches on once it has reached the AT-SPI bus.
        QTRY_VERIFY2(QAccessible::isActive(), "the AT-SPI bridge is off: run through accessibility-bus.sh");
    }

    void init()
    {
        events.clear();
        focusedNames.clear();
    }

    void gridIsATableOfItsVisibleRows()
    {
        WindowFixture window;
        QTest::keyClicks(window->Edit2, u"5"_s);
        QAccessibleTableInterface *table = Table(window);
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 10);
        QCOMPARE(table->rowCount(), 3); // header, ON, OFF: the parking row is not shown
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(window->StringGrid1);
        QCOMPARE(grid->childCount(), 30);

        const QStringList on = {u"ON"_s, {}, u"ON"_s, {}, {}, {}, {}, {}, {}, {}};
        for (int col = 0; col < 10; ++col) {
            QAccessibleInterface *header = table->cellAt(0, col);
            QAccessibleInterface *onCell = table->cellAt(1, col);
            QAccessibleInterface *offCell = table->cellAt(2, col);
            QCOMPARE(header->text(QAccessible::Name), u"S%1"_s.arg(col + 1));
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QCOMPARE(onCell->text(QAccessible::Name), on[col]);
            QCOMPARE(offCell->text(QAccessible::Name), on[col].isEmpty() ? u"OFF"_s : QString());
            QCOMPARE(onCell->role(), QAccessible::Cell);
            QCOMPARE(offCell->text(QAccessible::Description), u"S%1"_s.arg(col + 1));
            QCOMPARE(offCell->tableCellInterface()->columnHeaderCells(), QList<QAccessibleInterface *>{header});
            QCOMPARE(offCell->tableCellInterface()->rowIndex(), 2);
            QCOMPARE(grid->indexOfChild(offCell), 20 + col);
            QCOMPARE(grid->child(20 + col), offCell);
            // Where a pointer would find it.
            QCOMPARE(grid->childAt(offCell->rect().center().x(), offCell->rect().center().y()), offCell);
        }
        QVERIFY(!table->cellAt(3, 0));
    }

    // The focused cell follows the keyboard and is announced as it moves.
    void focusedCellFollowsKeyboard()
    {
        WindowFixture window;
        QTest::keyClicks(window->Edit2, u"4"_s);
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(window->StringGrid1);
        QVERIFY(!grid->focusChild());
        QTest::keyClick(window->Edit2, Qt::Key_Tab);
        QTest::keyClick(window->Button1, Qt::Key_Tab);
        QTRY_VERIFY(window->StringGrid1->hasFocus());
        QCOMPARE(grid->focusChild(), Table(window)->cellAt(1, 0));
        QVERIFY(grid->focusChild()->state().focused);

        QTest::keyClick(window->StringGrid1, Qt::Key_Right);
        QTest::keyClick(window->StringGrid1, Qt::Key_Right);
        QCOMPARE(grid->focusChild(), Table(window)->cellAt(1, 2));
        QCOMPARE(focusedNames, (QStringList{u"S1 "_s, u"S2 "_s, u"S3 ON"_s}));
    }

    void pressActionClicksTheCell_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("result");
        QTest::newRow("S4 ON at 5") << u"5"_s << 3 << int(kOnRow) << u"13"_s;
        QTest::newRow("S1 OFF at 5") << u"5"_s << 0 << int(kOffRow) << u"4"_s;
        QTest::newRow("S10 ON at 0") << u"0"_s << 9 << int(kOnRow) << u"512"_s;
        QTest::newRow("already ON") << u"5"_s << 2 << int(kOnRow) << u"5"_s;
        QTest::newRow("after the error label") << u"5x"_s << 1 << int(kOnRow) << u"7"_s;
    }

    void pressActionClicksTheCell()
    {
        QFETCH(QString, address);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, result);
        WindowFixture window;
        QTest::keyClicks(window->Edit2, address);
        QAccessibleInterface *cell = Table(window)->cellAt(row, col);
        QAccessibleActionInterface *actions = cell->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window->Edit2->Text(), result);
        QCOMPARE(window.ShownAddress(), result.toInt());
        QVERIFY(!window->Label3->Visible());
        QCOMPARE(window->StringGrid1->Row(), 3); // parked again, as after a mouse click
        QVERIFY(!Table(window)->cellAt(0, col)->actionInterface()); // headers are not pressed
    }

    void switchChangesAreAnnounced()
    {
        WindowFixture window;
        events.clear();
        window->Edit2->SetText(u"7"_s);
        QVERIFY(events.contains(qMakePair(static_cast<QObject *>(window->StringGrid1),
                                          QAccessible::TableModelChanged)));
        QVERIFY(events.contains(qMakePair(static_cast<QObject *>(window->StringGrid1), QAccessible::ValueChanged)));
    }

    void namesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("names"); // Edit2, SpeedButton1, StringGrid1, Button1
        QTest::newRow("English") << u"Button2"_s
                                 << QStringList{u"DMX Address:"_s, u"Print"_s, u"DIP switches"_s, u"End"_s};
        QTest::newRow("French") << u"Button4"_s
                                << QStringList{u"Adresse DMX:"_s, u"Imprimer"_s, u"Interrupteurs DIP"_s, u"Quitter"_s};
        QTest::newRow("German") << u"Button3"_s
                                << QStringList{u"DMX-Adresse:"_s, u"Drucken"_s, u"DIP-Schalter"_s, u"Ende"_s};
    }

    void namesFollowTheLanguage()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, names);
        WindowFixture window;
        QTest::mouseClick(window->Button4, Qt::LeftButton); // away from German first
        QTest::mouseClick(&window->FindControl(button)->Widget(), Qt::LeftButton);
        const QList<QWidget *> named = {window->Edit2, window->SpeedButton1, window->StringGrid1, window->Button1};
        for (int i = 0; i < named.size(); ++i)
            QCOMPARE(Name(named[i]), names[i]);
        for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!Name(control).isEmpty(), qPrintable(control->objectName()));
    }

private:
    static QAccessibleTableInterface *Table(WindowFixture &window)
    {
        return QAccessible::queryAccessibleInterface(window->StringGrid1)->tableInterface();
    }

    static QString Name(QWidget *widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
};

DIPSWITCH_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
