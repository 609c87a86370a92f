#pragma once

#include "cellaccess.h"

class TStringGrid;

// The switch table's cells as the grid holds them: the grid is the one copy.
class GridCells final : public switchbank::CellAccess
{
public:
    explicit GridCells(TStringGrid &grid);

    std::string cell(int col, int row) const override;
    void setCell(int col, int row, std::string_view text) override;

private:
    TStringGrid &grid_;
};
