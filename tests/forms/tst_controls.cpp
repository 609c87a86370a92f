/*
 * Drives the edit, label, speed button and grid controls with simulated mouse and keyboard input
 * or direct setter calls, and checks which handlers run, when, and what state they see. Where
 * events matter, a lambda hooked to the control records into a local list or counter, which is
 * then compared with the expected sequence, so order and number count as much as content. Grid
 * tests share the layout made by MakeGrid(), and painting is judged from the pixels of a grabbed
 * image. Every case has a window of its own, made by init() and deleted with its controls by
 * cleanup().
 */
#include "edit.h"
#include "label.h"
#include "speedbutton.h"
#include "stringgrid.h"
#include "testmain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

// The event semantics the window's handlers are written against.
class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again for every data row, so no text, focus
    // or current cell carries over from one case to the next.
    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 200);
    }

    // Deleting the window deletes its child controls too, which is why the tests create them with
    // plain new and never free them.
    void cleanup() { window_.reset(); }

    void editChangeFollowsEveryChange()
    {
        auto *edit = new TEdit(window_.get());
        QStringList seen;
        // A failing QCOMPARE leaves only the lambda, so a wrong sender also shows up as a missing
        // entry in seen.
        edit->OnChange = [&](TObject *sender) {
            QCOMPARE(sender, static_cast<TObject *>(edit));
            seen << edit->Text();
        };
        ShowAndFocus(edit);

        // Each keystroke is one change and so is the whole paste: typing gives 5 and 51, Backspace
        // gives 5, and pasting 77 goes straight to 577 with no event for 57.
        QTest::keyClicks(edit, u"51"_s);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText(u"77"_s);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(seen, (QStringList{u"5"_s, u"51"_s, u"5"_s, u"577"_s}));

        seen.clear();
        edit->SetText(u"577"_s); // the text it already holds
        QVERIFY(seen.isEmpty());
        edit->SetText(QString());
        QCOMPARE(seen, QStringList{QString()});
    }

    // A program change runs the handler inside the call; a handler that sets
    // the text again runs a nested change before it continues.
    void editChangeIsNestedWhenProgramSetsText()
    {
        auto *edit = new TEdit(window_.get());
        QStringList trace;
        // The end line reads the field afresh, so the outer call, which began with 5120, ends with
        // 1023 as well. The nested call finds 1023 and does not set the text again, which stops
        // the recursion.
        edit->OnChange = [&](TObject *) {
            trace << u"change "_s + edit->Text();
            if (edit->Text() == u"5120")
                edit->SetText(u"1023"_s);
            trace << u"end "_s + edit->Text();
        };
        edit->SetText(u"5120"_s);
        trace << u"returned"_s;
        QCOMPARE(trace, (QStringList{u"change 5120"_s, u"change 1023"_s, u"end 1023"_s, u"end 1023"_s, u"returned"_s}));
    }

    // The handler runs before the field acts on the key: 7 arrives while the field is empty, and
    // Backspace (8) while the 7 is still there. Return and the keypad's Enter both arrive as 13.
    void editKeyPressSeesCharacterFirst()
    {
        auto *edit = new TEdit(window_.get());
        QList<QPair<int, QString>> seen; // character code, text before it is applied
        edit->OnKeyPress = [&](TObject *, QChar &key) { seen.append({key.unicode(), edit->Text()}); };
        QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
        ShowAndFocus(edit);

        QTest::keyClick(edit, Qt::Key_7);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Shift); // no character, no event

        const QList<QPair<int, QString>> expected = {{u'7', QString()}, {13, u"7"_s}, {13, u"7"_s}, {8, u"7"_s}};
        QCOMPARE(seen, expected);
        QCOMPARE(returnPressed.count(), 2); // Enter went on to the field
        QCOMPARE(edit->Text(), QString());
    }

    void editClick()
    {
        auto *edit = new TEdit(window_.get());
        int clicks = 0;
        edit->OnClick = [&](TObject *) { ++clicks; };
        ShowAndFocus(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // Entering the field by keyboard selects its text so typing replaces it;
    // clicking into it places the cursor instead.
    void editSelectsAllWhenEnteredByKeyboard()
    {
        auto *first = new TEdit(window_.get());
        // Created after first, so that Tab leads from first to here; Qt's tab order follows the
        // order of creation.
        auto *second = new TEdit(window_.get());
        second->move(0, 40);
        second->SetText(u"512"_s);
        ShowAndFocus(first);

        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(second->selectedText(), u"512"_s);

        // Takes the focus away from second again; otherwise it would still hold it from the Tab,
        // and the click would not be what enters the field.
        first->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(4, second->height() / 2));
        QTRY_VERIFY(second->hasFocus());
        QVERIFY(!second->hasSelectedText());
    }

    void labelAutoSize()
    {
        auto *label = new TLabel(window_.get());
        // Only the position survives from these bounds: the caption replaces 111 x 20 by the width
        // of the text and the height of the font.
        label->SetBounds(15, 20, 111, 20);
        label->SetCaption(u"DIP Switch Settings, longer"_s);
        const QFontMetrics metrics(label->font());
        QCOMPARE(label->geometry(),
                 QRect(15, 20, metrics.horizontalAdvance(u"DIP Switch Settings, longer"_s), metrics.height()));

        auto *fixed = new TLabel(window_.get());
        fixed->SetAutoSize(false);
        fixed->SetBounds(140, 45, 116, 31);
        fixed->SetCaption(u"ERROR! and much more text"_s);
        QCOMPARE(fixed->geometry(), QRect(140, 45, 116, 31));
    }

    void labelClick()
    {
        auto *label = new TLabel(window_.get());
        label->SetCaption(u"Notice"_s);
        int clicks = 0;
        label->OnClick = [&](TObject *) { ++clicks; };
        window_->show();
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void speedButtonGlyph()
    {
        // Two 2 x 2 pictures side by side; the bottom-left pixel is olive.
        QImage glyph(4, 2, QImage::Format_RGB32);
        // Olive corners aside, the left picture ends up red and the right one blue, so the colour
        // of a pixel tells which picture it came from.
        glyph.fill(Qt::red);
        glyph.setPixel(2, 0, qRgb(0, 0, 255));
        glyph.setPixel(3, 0, qRgb(0, 0, 255));
        glyph.setPixel(3, 1, qRgb(0, 0, 255));
        const QRgb olive = qRgb(128, 128, 0);
        glyph.setPixel(0, 1, olive);
        glyph.setPixel(2, 1, olive);

        auto *button = new TSpeedButton(window_.get());
        // The 2 is the number of pictures: the image, 4 pixels wide, is cut into two of width 2,
        // and its column 2 becomes column 0 of the second.
        button->SetGlyph(glyph, 2);
        // ARGB32 keeps an alpha channel, needed to see that the olive pixels have become
        // transparent. The argument true picks the first picture, false the second.
        const QImage normal = button->GlyphFor(true).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = button->GlyphFor(false).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(normal.size(), QSize(2, 2));
        QCOMPARE(qAlpha(normal.pixel(0, 1)), 0);
        QCOMPARE(normal.pixel(1, 1), qRgb(255, 0, 0));
        QCOMPARE(disabled.pixel(0, 0), qRgb(0, 0, 255));
        QCOMPARE(qAlpha(disabled.pixel(0, 1)), 0);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

        int clicks = 0;
        button->OnClick = [&](TObject *) { ++clicks; };
        button->resize(36, 31);
        window_->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // Press, drag with the button held, release: the current cell follows
    // the pointer and the click event comes once, on release.
    void gridMouseClickFiresOnRelease()
    {
        TStringGrid *grid = MakeGrid();
        QList<QPoint> clicks;
        // Records the cell that is current when the handler runs, so the single entry (2, 1) shows
        // that the cell of the release counts, not the pressed cell (1, 2).
        grid->OnClick = [&](TObject *) { clicks.append({grid->Col(), grid->Row()}); };

        QTest::mousePress(grid, Qt::LeftButton, {}, Centre(grid, 1, 2));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));
        QTest::mouseMove(grid, Centre(grid, 2, 1));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 1));
        QVERIFY(clicks.isEmpty());
        QTest::mouseRelease(grid, Qt::LeftButton, {}, Centre(grid, 2, 1));
        QCOMPARE(clicks, QList<QPoint>{QPoint(2, 1)});
        QVERIFY(grid->hasFocus());
    }

    // Row 0 is the fixed row, so 1 is the lowest row that can be current. A click on the header
    // fires nothing, but setting row 0 from code throws, so callers must keep it out.
    void gridHeaderNeverBecomesCurrent()
    {
        TStringGrid *grid = MakeGrid();
        int clicks = 0;
        grid->OnClick = [&](TObject *) { ++clicks; };
        QTest::mouseClick(grid, Qt::LeftButton, {}, Centre(grid, 1, 0));
        QCOMPARE(clicks, 0);
        QCOMPARE(grid->Row(), 1);
        QVERIFY(grid->hasFocus()); // a press anywhere on the grid focuses it
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid->SetRow(0));
    }

    // Cells are given as (column, row). A key that cannot move the current cell, such as Up in row
    // 1 below the header, leaves it in place and fires nothing.
    void gridKeyboardMovesFire_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("fires");
        QTest::newRow("right") << int(Qt::Key_Right) << QPoint(0, 1) << QPoint(1, 1) << true;
        QTest::newRow("down") << int(Qt::Key_Down) << QPoint(0, 1) << QPoint(0, 2) << true;
        QTest::newRow("down into zero-height row") << int(Qt::Key_Down) << QPoint(1, 2) << QPoint(1, 3) << true;
        QTest::newRow("up stops below header") << int(Qt::Key_Up) << QPoint(2, 1) << QPoint(2, 1) << false;
        QTest::newRow("left at edge") << int(Qt::Key_Left) << QPoint(0, 2) << QPoint(0, 2) << false;
        // Page Up goes from row 3 to the first row below the header and keeps the column; End goes
        // to the last column and keeps the row.
        QTest::newRow("page up") << int(Qt::Key_PageUp) << QPoint(1, 3) << QPoint(1, 1) << true;
        QTest::newRow("end") << int(Qt::Key_End) << QPoint(0, 2) << QPoint(2, 2) << true;
    }

    void gridKeyboardMovesFire()
    {
        QFETCH(int, key);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, fires);
        TStringGrid *grid = MakeGrid();
        // The start cell is set before OnClick is hooked up, because a move made by the program
        // fires the handler too and would be counted.
        grid->SetCol(from.x());
        grid->SetRow(from.y());
        int clicks = 0;
        grid->OnClick = [&](TObject *) { ++clicks; };
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), to);
        QCOMPARE(clicks, fires ? 1 : 0);
    }

    // SetRow() runs the click handler before it returns, so the click is traced ahead of
    // "returned". The second SetRow(3) finds that row already current and adds nothing.
    void gridProgramMoveIsNested()
    {
        TStringGrid *grid = MakeGrid();
        QStringList trace;
        grid->OnClick = [&](TObject *) { trace << u"click row %1"_s.arg(grid->Row()); };
        grid->SetRow(3);
        trace << u"returned"_s;
        grid->SetRow(3);
        QCOMPARE(trace, (QStringList{u"click row 3"_s, u"returned"_s}));
    }

    void gridZeroHeightRowCannotBeHit()
    {
        TStringGrid *grid = MakeGrid();
        grid->SetRowHeights(3, 0);
        QVERIFY(grid->CellRect(1, 3).isEmpty());
        // Aims just under row 2, where row 3 would be if it still had its height of 20.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(Centre(grid, 1, 2).x(), grid->CellRect(1, 2).bottom() + 2));
        QCOMPARE(grid->Row(), 1); // the click fell below the last visible row
    }

    // With the current cell out of sight, focus shows around the grid.
    void gridShowsFocusWhenCurrentCellIsHidden()
    {
        // Created before the grid, so that Tab leads from the edit to the grid.
        auto *edit = new TEdit(window_.get());
        TStringGrid *grid = MakeGrid();
        grid->SetRow(3);
        grid->SetRowHeights(3, 0);
        // Taken while the grid has no focus. The later picture only has to differ from it; no
        // particular frame is looked for.
        const QImage unfocused = grid->grab().toImage();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab); // focus frames show after keyboard moves
        QTRY_VERIFY(grid->hasFocus());
        QVERIFY(grid->grab().toImage() != unfocused);
    }

    // The keyboard's column is marked while the keyboard is in use on the
    // grid; a mouse click alone leaves the look as it was.
    void gridFocusMark_data()
    {
        // The steps are words that gridFocusMark() acts out: "tab" sends Tab to the edit, "away"
        // puts the focus back there, "right" and "left" are arrow keys in the grid, and "click 2"
        // clicks into column 2.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("markedCol"); // -1: no mark
        QTest::newRow("tab") << QStringList{u"tab"_s} << 0;
        QTest::newRow("tab, right") << QStringList{u"tab"_s, u"right"_s} << 1;
        QTest::newRow("tab, right, right, left") << QStringList{u"tab"_s, u"right"_s, u"right"_s, u"left"_s} << 1;
        QTest::newRow("mouse click") << QStringList{u"click 2"_s} << -1;
        // The click makes column 1 current without a mark; the arrow key then moves to column 2
        // and turns the mark on.
        QTest::newRow("mouse click, then a key") << QStringList{u"click 1"_s, u"right"_s} << 2;
        QTest::newRow("tab, then a mouse click") << QStringList{u"tab"_s, u"click 2"_s} << -1;
        QTest::newRow("tab, focus leaves") << QStringList{u"tab"_s, u"away"_s} << -1;
        QTest::newRow("focus leaves, comes back by mouse") << QStringList{u"tab"_s, u"away"_s, u"click 1"_s} << -1;
    }

    void gridFocusMark()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, markedCol);
        auto *edit = new TEdit(window_.get());
        TStringGrid *grid = MakeGrid();
        // Each script starts with the focus in the edit, so that the first step, Tab or click, is
        // what brings it to the grid.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        for (const QString &step : steps) {
            if (step == u"tab")
                QTest::keyClick(edit, Qt::Key_Tab);
            else if (step == u"away")
                edit->setFocus(Qt::TabFocusReason);
            else if (step == u"right" || step == u"left")
                QTest::keyClick(grid, step == u"right" ? Qt::Key_Right : Qt::Key_Left);
            else
                QTest::mouseClick(grid, Qt::LeftButton, {}, Centre(grid, step.section(u' ', 1).toInt(), 2));
        }
        // Look and state are checked apart: MarkedColumns() reads the painted pixels,
        // FocusMarked() asks the grid. An empty list stands for no mark.
        QCOMPARE(MarkedColumns(grid), markedCol < 0 ? QList<int>{} : QList<int>{markedCol});
        QCOMPARE(grid->FocusMarked(), markedCol >= 0);
    }

    void gridDrawsTextInsideCell()
    {
        TStringGrid *grid = MakeGrid();
        grid->SetCells(1, 2, u"I"_s);
        const QImage image = grid->grab().toImage();
        const QRect cell = grid->CellRect(1, 2);
        // Starts as a null rectangle, so the first dark pixel sets it and later ones widen it to
        // the box around the letter. It stays empty if nothing dark was drawn.
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(image.pixel(x, y)) < 80)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() >= cell.left() + TStringGrid::kTextInset && ink.left() <= cell.left() + 4,
                 qPrintable(u"text starts at x %1 of cell %2"_s.arg(ink.left() - cell.left())));
        QVERIFY(ink.top() >= cell.top() + TStringGrid::kTextInset);
    }

private:
    // A failed check in here leaves only this helper; the calling test is marked as failed but
    // goes on with its next line.
    void ShowAndFocus(QWidget *widget)
    {
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        widget->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(widget->hasFocus());
    }

    // Three columns of 30 and four rows of 20 take 90 x 80 before the grid lines, within the 120 x
    // 100 of the bounds. Row 0 is the header, and the current cell starts at column 0, row 1.
    TStringGrid *MakeGrid()
    {
        auto *grid = new TStringGrid(window_.get());
        grid->SetColCount(3);
        grid->SetRowCount(4);
        grid->SetFixedCols(0);
        grid->SetFixedRows(1);
        grid->SetDefaultColWidth(30);
        grid->SetDefaultRowHeight(20);
        grid->SetOptions({TGridOption::goVertLine, TGridOption::goHorzLine});
        grid->SetBounds(10, 10, 120, 100);
        window_->show();
        // QVERIFY cannot be used here, as on failure it returns without a value and this function
        // has to return the grid.
        if (!QTest::qWaitForWindowActive(window_.get()))
            qWarning("window not active");
        return grid;
    }

    static QPoint Centre(const TStringGrid *grid, int col, int row) { return grid->CellRect(col, row).center(); }

    // Columns whose cells below the header are framed in the focus colour.
    static QList<int> MarkedColumns(TStringGrid *grid)
    {
        const QImage image = grid->grab().toImage();
        const QColor mark = grid->palette().color(QPalette::Highlight);
        QList<int> marked;
        for (int col = 0; col < grid->ColCount(); ++col) {
            QRect column;
            // Joins the cells below the header, here rows 1 to 3, into one tall rectangle.
            for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
                column |= grid->CellRect(col, row);
            // Both side edges are sampled at half height, so that one coloured edge alone is not
            // taken for a frame.
            const int middle = column.center().y();
            if (image.pixelColor(column.left(), middle) == mark && image.pixelColor(column.right(), middle) == mark)
                marked << col;
        }
        return marked;
    }

    // Owns the window and, through Qt's parent link, the controls of the running test.
    std::unique_ptr<QWidget> window_;
};

DIPSWITCH_TEST_MAIN(TestControls)
#include "tst_controls.moc"
