// Differential fuzzing of the address text rules: every input is read by the
// program's parser and by a second reading of the same rules, built another
// way (significant digits counted and compared as text against the limits,
// instead of checked digit by digit), and the two must agree. Each input is
// tried as raw bytes and as the window would hand it over: decoded as UTF-8,
// broken sequences replaced, encoded again.
#include "integertext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool IsDecimal(unsigned char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(unsigned char c)
{
    static const std::string_view digits = "0123456789abcdef";
    const unsigned char lower = (c >= 'A' && c <= 'F') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    const auto at = digits.find(static_cast<char>(lower));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string_view WithoutLeadingZeros(std::string_view digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Decimal: before each digit the value so far may not exceed 214748364. With
// leading zeros gone, that allows at most ten significant digits, and ten
// only when the first nine read at most 214748364.
std::optional<std::int32_t> ReadDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits)
        if (!IsDecimal(static_cast<unsigned char>(c)))
            return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 10 || (significant.size() == 10 && significant.substr(0, 9) > "214748364"))
        return std::nullopt;
    const long long value = significant.empty() ? 0 : std::stoll(std::string(significant));
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    if (value > limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Hexadecimal: before each digit the value may not exceed FFFFFFF, which
// allows at most eight significant digits; the result is a 32-bit pattern.
std::optional<std::int32_t> ReadHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits)
        if (HexValue(static_cast<unsigned char>(c)) < 0)
            return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 8)
        return std::nullopt;
    for (const char c : significant)
        value = (value << 4) | static_cast<std::uint64_t>(HexValue(static_cast<unsigned char>(c)));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> Reference(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const std::string_view rest = text.substr(at);
    if (rest.empty())
        return std::nullopt;
    if (rest[0] == '-' || rest[0] == '+')
        return ReadDecimal(rest.substr(1), rest[0] == '-');
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')
        return ReadHex(rest.substr(1));
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return ReadHex(rest.substr(2));
    return ReadDecimal(rest, false);
}

// UTF-8 as the window's text field gives it back: every malformed sequence
// becomes U+FFFD, encoded as EF BF BD.
std::string AsWindowText(std::string_view bytes)
{
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && at + length <= bytes.size();
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text += replacement;
            ++at;
        }
    }
    return text;
}

void Compare(std::string_view text)
{
    const auto parsed = switchbank::parseIntegerText(text);
    const auto expected = Reference(text);
    if (parsed == expected)
        return;
    std::fprintf(stderr, "disagreement on \"%.*s\": parser %s %d, reference %s %d\n", int(text.size()), text.data(),
                 parsed ? "reads" : "fails", parsed.value_or(0), expected ? "reads" : "fails", expected.value_or(0));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char *>(data), size);
    Compare(raw);
    Compare(AsWindowText(raw));
    return 0;
}
