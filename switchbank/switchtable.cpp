/*
 * Translates between an address and ten ON/OFF columns, column col weighing 1 << col. The free
 * functions keep no state beside the cell text, so readAddress works the address out from the
 * cells again.
 */
#include "switchtable.h"

namespace switchbank {

std::string SwitchTable::cell(int col, int row) const
{
    // Rows are the outer array, so the indexes swap here; at() throws std::out_of_range outside
    // the table.
    return cells_.at(row).at(col);
}

void SwitchTable::setCell(int col, int row, std::string_view text)
{
    cells_.at(row).at(col) = text;
}

void labelHeader(CellAccess &table)
{
    for (int col = 0; col < kSwitchCount; ++col) {
        // Appended rather than "S" + number: GCC 12 at -O3 warns falsely
        // (-Wrestrict) about the prepend, which fails a Release build.
        std::string name = "S";
        name += std::to_string(col + 1);
        table.setCell(col, kHeaderRow, name);
    }
}

void clear(CellAccess &table)
{
    for (int col = 0; col < kSwitchCount; ++col) {
        table.setCell(col, kOnRow, "");
        table.setCell(col, kOffRow, kOffText);
    }
}

void showAddress(CellAccess &table, int address)
{
    for (int exponent = kSwitchCount - 1; exponent >= 0; --exponent) {
        const int weight = 1 << exponent;
        // For 517, column 9 takes 512 and leaves 5, then columns 2 and 0 take 4 and 1. Zero or a
        // negative address turns nothing ON, and any excess over 1023 is dropped.
        if (address >= weight) {
            setSwitch(table, exponent, kOnRow);
            address -= weight;
        }
    }
}

void setSwitch(CellAccess &table, int col, int row)
{
    if (row == kOnRow) {
        table.setCell(col, kOnRow, kOnText);
        table.setCell(col, kOffRow, "");
    } else if (row == kOffRow) {
        table.setCell(col, kOnRow, "");
        table.setCell(col, kOffRow, kOffText);
    }
}

int readAddress(const CellAccess &table)
{
    int total = 0;
    for (int col = 0; col < kSwitchCount; ++col) {
        if (table.cell(col, kOnRow) == kOnText)
            total += 1 << col;
    }
    return total;
}

} // namespace switchbank
