#include "gridcells.h"

#include "stringgrid.h"

GridCells::GridCells(TStringGrid &grid)
    : grid_(grid)
{
}

std::string GridCells::cell(int col, int row) const
{
    return grid_.Cells(col, row).toStdString();
}

void GridCells::setCell(int col, int row, std::string_view text)
{
    grid_.SetCells(col, row, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
