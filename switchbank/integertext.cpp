/*
 * Turns address text into a signed 32-bit integer and an address back into text. parseIntegerText
 * strips leading spaces, picks the base from the prefix and hands the rest to parseDecimal or
 * parseHex, which answer nullopt for no digits, a foreign character or a value out of range.
 */
#include "integertext.h"

namespace switchbank {

namespace {

// INT32_MAX / 10. A value at this limit can still take a digit, reaching at most 2147483649, and
// the checks after the loop decide.
constexpr std::int64_t kDecimalLimitBeforeDigit = 214748364;
constexpr std::uint32_t kHexLimitBeforeDigit = 0x0FFFFFFF;

bool isDecimalDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

int hexDigitValue(char ch)
{
    if (isDecimalDigit(ch))
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char ch : digits) {
        if (!isDecimalDigit(ch) || value > kDecimalLimitBeforeDigit)
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (negative) {
        // The negative range reaches one further, so -2147483648 parses while 2147483648 does not.
        if (value > std::int64_t{2147483648})
            return std::nullopt;
        return static_cast<std::int32_t>(-value);
    }
    if (value > std::int64_t{2147483647})
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char ch : digits) {
        const int digit = hexDigitValue(ch);
        // Above 0x0FFFFFFF another digit would push bits out at the top. The value is tested, not
        // the length, so extra leading zeros are accepted.
        if (digit < 0 || value > kHexLimitBeforeDigit)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> parseIntegerText(std::string_view text)
{
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    switch (text.front()) {
    case '-':
        return parseDecimal(text.substr(1), true);
    case '+':
        return parseDecimal(text.substr(1), false);
    case '$':
    case 'x':
    case 'X':
        return parseHex(text.substr(1));
    default:
        break;
    }
    // A lone 0 fails the size test and is read as decimal.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseHex(text.substr(2));
    return parseDecimal(text, false);
}

std::string formatAddress(int address)
{
    return std::to_string(address);
}

} // namespace switchbank
