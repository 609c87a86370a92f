#pragma once

#include "Dip.h"
#include "gridcells.h"
#include "shownswitches.h"
#include "switchtable.h"

#include <QTest>

#include <memory>

// A freshly built window, shown and active, and what its switches read.
class WindowFixture
{
public:
    WindowFixture()
        : form_(std::make_unique<TForm2>())
    {
        form_->Create();
        form_->Show();
        if (!QTest::qWaitForWindowActive(form_.get()))
            qWarning("the window did not become active");
    }

    TForm2 *operator->() const { return form_.get(); }
    TForm2 *get() const { return form_.get(); }

    // The address the ON row shows; -1 if any column is not cleanly ON or OFF.
    int ShownAddress() const
    {
        const GridCells cells(*form_->StringGrid1);
        return ShownSwitches(cells);
    }

    QPoint CellCentre(int col, int row) const { return form_->StringGrid1->CellRect(col, row).center(); }

    void ClickCell(int col, int row) const
    {
        QTest::mouseClick(form_->StringGrid1, Qt::LeftButton, {}, CellCentre(col, row));
    }

private:
    std::unique_ptr<TForm2> form_;
};
