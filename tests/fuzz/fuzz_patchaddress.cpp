// Differential fuzzing of how a patch's address text is read: every input
// is read by the rig's rules and by a second reading built another way
// (the text split at its one separator with the standard library's number
// reading, and the absolute form worked out from the universe's size), and
// the two must agree; an address read must also read the same written back
// in both forms.
#include "rig.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// At most nine decimal digits and nothing else.
std::optional<long> Digits(std::string_view text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<rig::PatchAddress> Reference(std::string_view text)
{
    text = Trimmed(text);
    const auto separator = text.find_first_of("./:-");
    if (text.empty())
        return rig::PatchAddress{};
    if (separator == std::string_view::npos) {
        const auto absolute = Digits(text);
        if (!absolute || *absolute > 65535L * 512)
            return std::nullopt;
        if (*absolute == 0)
            return rig::PatchAddress{};
        return rig::PatchAddress{int((*absolute + 511) / 512), int(*absolute - (*absolute + 511) / 512 * 512 + 512)};
    }
    const auto universe = Digits(Trimmed(text.substr(0, separator)));
    const auto address = Digits(Trimmed(text.substr(separator + 1)));
    if (!universe || !address || *address > 512 || *universe > 65535)
        return std::nullopt;
    if (*address == 0)
        return rig::PatchAddress{};
    if (*universe == 0)
        return std::nullopt;
    return rig::PatchAddress{int(*universe), int(*address)};
}

[[noreturn]] void Fail(std::string_view text, const char *what)
{
    std::fprintf(stderr, "disagreement on \"%.*s\": %s\n", int(text.size()), text.data(), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto read = rig::readPatchAddress(text);
    if (read != Reference(text))
        Fail(text, "the rules and the second reading differ");
    if (!read || !read->patched())
        return 0;
    if (read->universe < 1 || read->universe > rig::kMaxUniverse || read->address < 1 || read->address > rig::kUniverseSize)
        Fail(text, "an address outside the universes");
    const std::string both = std::to_string(read->universe) + "." + std::to_string(read->address);
    const std::string absolute = std::to_string((read->universe - 1) * rig::kUniverseSize + read->address);
    if (rig::readPatchAddress(both) != read || rig::readPatchAddress(absolute) != read)
        Fail(text, "written back, it reads otherwise");
    return 0;
}
