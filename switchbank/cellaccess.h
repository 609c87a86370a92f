#pragma once

#include <string>
#include <string_view>

namespace switchbank {

// The switch positions live in text cells, wherever those cells are: the
// window's grid or a plain table. Every operation goes through this.
class CellAccess
{
public:
    virtual ~CellAccess() = default;

    virtual std::string cell(int col, int row) const = 0;
    virtual void setCell(int col, int row, std::string_view text) = 0;
};

} // namespace switchbank
