// The switch bank for the page: the same rules the desktop window reads its
// address with, exported to the page's script. The switch table lives in the
// page's grid cells, as it lives in the window's grid: every operation reads
// and writes them through the two functions the page gives in.
#include "integertext.h"
#include "switchtable.h"

#include <cstdint>
#include <string>

namespace {

// Given in by the page: its grid's cell (col, row), as UTF-8.
// page_cell writes at most capacity bytes and returns the cell's length.
extern "C" __attribute__((import_module("page"), import_name("cell"))) int
PageCell(int col, int row, char *buffer, int capacity);
extern "C" __attribute__((import_module("page"), import_name("setCell"))) void
PageSetCell(int col, int row, const char *text, int length);

class PageCells final : public switchbank::CellAccess
{
public:
    std::string cell(int col, int row) const override
    {
        std::string text(8, '\0'); // every cell the bank writes fits
        int length = PageCell(col, row, text.data(), int(text.size()));
        if (length > int(text.size())) {
            text.resize(std::size_t(length));
            length = PageCell(col, row, text.data(), length);
        }
        text.resize(std::size_t(length));
        return text;
    }
    void setCell(int col, int row, std::string_view text) override
    {
        PageSetCell(col, row, text.data(), int(text.size()));
    }
};

PageCells cells;
std::string text; // the address text, written in by the page
std::string formatted; // the last address formatted, read out by the page
std::int32_t parsed = 0;

} // namespace

extern "C" {

// Room for an address text of size bytes, for the page to write into.
__attribute__((export_name("textBuffer"))) char *TextBuffer(int size)
{
    text.resize(std::size_t(size));
    return text.data();
}

// Whether the text in the buffer reads as an integer; its value is then parsedValue().
__attribute__((export_name("parseText"))) int ParseText()
{
    const auto value = switchbank::parseIntegerText(text);
    parsed = value.value_or(0);
    return value.has_value();
}

__attribute__((export_name("parsedValue"))) std::int32_t ParsedValue()
{
    return parsed;
}

// The address as the field shows it, NUL-terminated.
__attribute__((export_name("formatAddress"))) const char *FormatAddress(int address)
{
    formatted = switchbank::formatAddress(address);
    return formatted.c_str();
}

// Addresses above this show as this.
__attribute__((export_name("maxAddress"))) int MaxAddress()
{
    return switchbank::kMaxAddress;
}

__attribute__((export_name("labelHeader"))) void LabelHeader()
{
    switchbank::labelHeader(cells);
}

__attribute__((export_name("clear"))) void Clear()
{
    switchbank::clear(cells);
}

__attribute__((export_name("showAddress"))) void ShowAddress(int address)
{
    switchbank::showAddress(cells, address);
}

__attribute__((export_name("setSwitch"))) void SetSwitch(int col, int row)
{
    switchbank::setSwitch(cells, col, row);
}

__attribute__((export_name("readAddress"))) int ReadAddress()
{
    return switchbank::readAddress(cells);
}

} // extern "C"
