#pragma once

#include "cellaccess.h"
#include "switchtable.h"

// The switches a table shows, one bit a switch (S1 is bit 0, so for a
// consistent table the address): -1 if any column reads neither cleanly ON
// (ON cell "ON", OFF cell empty) nor cleanly OFF (the other way round).
inline int ShownSwitches(const switchbank::CellAccess &table)
{
    using namespace switchbank;
    int switches = 0;
    for (int col = 0; col < kSwitchCount; ++col) {
        const std::string on = table.cell(col, kOnRow);
        const std::string off = table.cell(col, kOffRow);
        if (on == kOnText && off.empty())
            switches |= 1 << col;
        else if (!(on.empty() && off == kOffText))
            return -1;
    }
    return switches;
}
