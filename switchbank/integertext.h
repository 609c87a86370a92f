#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace switchbank {

// Reads a signed 32-bit integer the way the address field accepts it:
// leading spaces, then a signed decimal number, or hexadecimal after "$",
// "x", "X", "0x" or "0X", and nothing after the last digit.
// Hexadecimal is a 32-bit pattern, so eight F digits read as -1.
std::optional<std::int32_t> parseIntegerText(std::string_view text);

// The decimal digits of an address from 0 to 1023.
std::string formatAddress(int address);

} // namespace switchbank
