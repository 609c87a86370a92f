#pragma once

#include "cellaccess.h"

#include <array>
#include <string>

namespace switchbank {

inline constexpr int kSwitchCount = 10;
inline constexpr int kRowCount = 4;

inline constexpr int kHeaderRow = 0;
inline constexpr int kOnRow = 1;
inline constexpr int kOffRow = 2;
// Zero pixels high on screen: the grid's current cell waits here between clicks.
inline constexpr int kParkingRow = 3;

inline constexpr int kMaxAddress = (1 << kSwitchCount) - 1; // 1023

inline constexpr std::string_view kOnText = "ON";
inline constexpr std::string_view kOffText = "OFF";

// A 4 x 10 table of text cells with nothing behind it, for use away from the
// window. The window keeps its switch table in its grid instead.
class SwitchTable final : public CellAccess
{
public:
    std::string cell(int col, int row) const override;
    void setCell(int col, int row, std::string_view text) override;

private:
    std::array<std::array<std::string, kSwitchCount>, kRowCount> cells_;
};

// Header cells read S1 to S10.
void labelHeader(CellAccess &table);

// Every switch OFF.
void clear(CellAccess &table);

// Turns ON the switches whose weights add up to the address, highest weight
// first. Call it on a cleared table: columns it leaves alone must read OFF.
void showAddress(CellAccess &table, int address);

// The switch of column col, by a cell of that column: row kOnRow turns it ON,
// kOffRow turns it OFF, any other row leaves it. Column first, as in cell().
void setSwitch(CellAccess &table, int col, int row);

// The sum of the weights of the switches whose ON cell holds exactly "ON".
int readAddress(const CellAccess &table);

} // namespace switchbank
