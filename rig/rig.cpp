/*
 * Reads, writes and checks how lighting fixtures are addressed: the start address in a patch, and
 * the switches, dials or display that set it on the fixture. A setting has two stored forms, a
 * short text and an integer of packed flags, and each reader refuses what it cannot take by
 * returning no value. settingProblem decides whether an address can be set at all, and
 * shownSetting, switchesOn and findProblems build on that verdict or on its switch-bank half.
 * findProblems and placeFixtures treat a fixture as a run of channels within one universe. The
 * functions keep no state between calls except one table of switch patterns, built on first use.
 */
#include "rig.h"

#include "switchtable.h"

#include <algorithm>
#include <array>

namespace rig {

namespace {

// Decimal digits only, at most nine of them: a patch has no signs or hex.
std::optional<int> readNumber(std::string_view digits)
{
    // Nine digits reach 999999999, which still fits a 32-bit int, so the loop below cannot
    // overflow. Leading zeros are accepted: "007" reads as 7.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

std::string_view trimmed(std::string_view text)
{
    // The result is a view into the caller's text, not a copy, so it lives only as long as that
    // text.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The next word of text, taken off it.
std::string_view nextWord(std::string_view &text)
{
    // find_first_not_of gives npos when only blanks are left; min turns that into the end of the
    // text. The word is then empty and the text used up, so callers see an empty word as the end
    // and may keep asking.
    const auto start = std::min(text.find_first_not_of(" \t"), text.size());
    const auto end = std::min(text.find_first_of(" \t", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

// Whether a word is the lower-case one, in any case.
bool same(std::string_view word, std::string_view lower)
{
    if (word.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Folds ASCII letters only, without a locale. The second argument is compared as it
        // stands, so one with a capital in it never matches.
        const char ch = word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] - 'A' + 'a') : word[i];
        if (ch != lower[i])
            return false;
    }
    return true;
}

// The last channel a fixture uses; one where its count is not known.
int lastChannel(const Fixture &fixture)
{
    // Four channels from address 10 end at 13; a count of 0 is taken as one channel and ends at
    // 10. The result may lie beyond the end of the universe, which findProblems reports.
    return fixture.at.address + std::max(fixture.channels, 1) - 1;
}

} // namespace

bool SwitchBank::valid() const
{
    return first >= 1 && first <= last && last <= switchbank::kSwitchCount && step >= 1 && step <= kUniverseSize;
}

int SwitchBank::largest() const
{
    // All switches of the run on, times the step. Three switches at step 16 reach 7 * 16 = 112, or
    // 113 when the bank counts from address 1.
    return ((1 << runLength()) - 1) * step + (addressLessOne ? 1 : 0);
}

int SwitchBank::flags() const
{
    // The run S1 to S9 has a bit of its own, bit 0, and leaves the field for the last switch at 0.
    const bool nine = first == 1 && last == 9;
    int flags = (nine ? 1 : 0) | (addressLessOne ? 2 : 0) | (onDown ? 4 : 0) | (reversed ? 8 : 0);
    // Bit 1 is address-1, bit 2 ON down, bit 3 reversed; bits 4 to 7 hold the first switch less
    // one, bits 8 to 11 the last switch, and the step less one starts at bit 12. S2-S5 at step 1
    // gives 1 << 4 | 5 << 8 = 1296. A run to the bank's last switch leaves the last-switch field
    // at 0.
    flags |= (first - 1) << 4;
    if (!nine && last != switchbank::kSwitchCount)
        flags |= last << 8;
    return flags | (step - 1) << 12;
}

std::optional<SwitchBank> SwitchBank::fromFlags(int flags)
{
    // Bits from 22 up tell the kind of setting in AddressSetting::flags, so a switch bank must
    // leave them clear.
    if (flags < 0 || flags >= 1 << 22)
        return std::nullopt;
    SwitchBank bank;
    bank.addressLessOne = (flags & 2) != 0;
    bank.onDown = (flags & 4) != 0;
    bank.reversed = (flags & 8) != 0;
    bank.first = ((flags >> 4) & 15) + 1;
    const int last = (flags >> 8) & 15;
    if ((flags & 1) && last != 0)
        return std::nullopt; // two ends given
    bank.last = last != 0 ? last : (flags & 1) ? switchbank::kSwitchCount - 1 : switchbank::kSwitchCount;
    bank.step = (flags >> 12) + 1;
    // Encoding the result again must give the same number, so each bank has exactly one accepted
    // form. S1-S9 written as 9 << 8 is refused, because flags() writes it as 1.
    if (!bank.valid() || bank.flags() != flags)
        return std::nullopt;
    return bank;
}

std::string bankText(const SwitchBank &bank)
{
    std::string text;
    // Numbers of at most three digits, written by hand: the page's module
    // stays free of the library's number formatting.
    const auto append = [&text](int value) {
        // The digits come out lowest first and are then added in reverse: 120 is stored as 0, 2, 1
        // and written "120".
        char digits[4];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 4);
        while (count > 0)
            text += digits[--count];
    };
    text += 'S';
    append(bank.first);
    text += "-S";
    append(bank.last);
    // The optional words go out in the fixed order in which readBankText looks for them; change
    // both together.
    if (bank.reversed)
        text += " reversed";
    if (bank.addressLessOne)
        text += " address-1";
    if (bank.step != 1) {
        text += " step ";
        append(bank.step);
    }
    if (bank.onDown)
        text += " ON down";
    return text;
}

std::optional<SwitchBank> readBankText(std::string_view text)
{
    SwitchBank bank;
    std::string_view word = nextWord(text);
    // Empty or blank text means the default bank, not an error.
    if (word.empty())
        return bank;
    // The run first, as "S4-S10".
    const auto dash = word.find('-');
    // The shortest run is "S1-S2", five characters. The test on dash + 2 also guarantees that the
    // character after the dash exists before it is read.
    if (word.size() < 5 || (word[0] != 'S' && word[0] != 's') || dash == std::string_view::npos || dash + 2 >= word.size()
        || (word[dash + 1] != 'S' && word[dash + 1] != 's'))
        return std::nullopt;
    const auto first = readNumber(word.substr(1, dash - 1));
    const auto last = readNumber(word.substr(dash + 2));
    if (!first || !last)
        return std::nullopt;
    bank.first = *first;
    bank.last = *last;
    word = nextWord(text);
    // Each option is tried once, in the order bankText writes them. A word out of order, repeated
    // or unknown stays in hand and is refused at the end, so "address-1 reversed" does not read.
    if (same(word, "reversed")) {
        bank.reversed = true;
        word = nextWord(text);
    }
    if (same(word, "address-1")) {
        bank.addressLessOne = true;
        word = nextWord(text);
    }
    if (same(word, "step")) {
        // With nothing after "step" the next word is empty, which readNumber refuses.
        const auto step = readNumber(nextWord(text));
        if (!step)
            return std::nullopt;
        bank.step = *step;
        word = nextWord(text);
    }
    if (same(word, "on")) {
        if (!same(nextWord(text), "down"))
            return std::nullopt;
        bank.onDown = true;
        word = nextWord(text);
    }
    // Only here are the numbers checked against the bank, once the run and the step are both
    // known.
    if (!word.empty() || !bank.valid())
        return std::nullopt;
    return bank;
}

int Dials::largest() const
{
    // The base to the power of the count, less one: two dials of base 10 reach 99, or 100 when
    // they show the address less one.
    int values = 1;
    for (int k = 0; k < count; ++k)
        values *= base();
    return values - 1 + (addressLessOne ? 1 : 0);
}

namespace {

// The kind sits above the 22 bits that SwitchBank::fromFlags accepts; the two limits must move
// together.
constexpr int kKindShift = 22;
// Indexed by the value of DisplayPrefix, so the order must follow that enumeration.
constexpr const char *kPrefixes[] = {"", "A", "d", "d."};

} // namespace

int AddressSetting::flags() const
{
    switch (kind) {
    case Kind::Switches:
        // Switches are kind 0, so their flags are the bank's own number, unchanged.
        return bank.flags();
    case Kind::Dials:
        // Bit 0 is hex, bit 1 address-1, and the count starts at bit 4: three decimal dials give
        // 4194304 + 48 = 4194352.
        return 1 << kKindShift | (dials.hex ? 1 : 0) | (dials.addressLessOne ? 2 : 0) | dials.count << 4;
    case Kind::Display:
        // The prefix takes the two lowest bits, and bit 2 marks four digits instead of three.
        return 2 << kKindShift | int(display.prefix) | (display.digits == 4 ? 4 : 0);
    }
    return 0;
}

std::optional<AddressSetting> AddressSetting::fromFlags(int flags)
{
    if (flags < 0)
        return std::nullopt;
    std::optional<AddressSetting> setting;
    // A kind above 2 matches no case and leaves the setting empty, which the check after the
    // switch refuses.
    switch (flags >> kKindShift) {
    case 0:
        if (const auto bank = SwitchBank::fromFlags(flags))
            setting = AddressSetting(*bank);
        break;
    case 1:
        setting = AddressSetting(Dials{(flags >> 4) & 3, (flags & 1) != 0, (flags & 2) != 0});
        break;
    case 2:
        setting = AddressSetting(Display{DisplayPrefix(flags & 3), flags & 4 ? 4 : 3});
        break;
    }
    // Bits the kind does not use, or values it does not take, are no setting.
    if (!setting || (setting->kind == Kind::Dials && !setting->dials.valid()) || setting->flags() != flags)
        return std::nullopt;
    return setting;
}

std::string settingText(const AddressSetting &setting)
{
    if (setting.kind == AddressSetting::Kind::Switches)
        return bankText(setting.bank);
    std::string text;
    if (setting.kind == AddressSetting::Kind::Dials) {
        text = setting.dials.hex ? "dials hex " : "dials ";
        // One character holds the count, which is also all that readSettingText takes.
        text += char('0' + setting.dials.count);
        if (setting.dials.addressLessOne)
            text += " address-1";
    } else {
        text = "display ";
        text += kPrefixes[int(setting.display.prefix)];
        text.append(std::size_t(setting.display.digits), '0');
    }
    return text;
}

std::optional<AddressSetting> readSettingText(std::string_view text)
{
    // Words are taken off a copy, because a switch bank has no leading kind word and its whole
    // text must still reach readBankText.
    std::string_view rest = text;
    const std::string_view kind = nextWord(rest);
    if (same(kind, "dials")) {
        Dials dials;
        std::string_view word = nextWord(rest);
        dials.hex = same(word, "hex");
        if (dials.hex)
            word = nextWord(rest);
        if (word.size() != 1)
            return std::nullopt;
        // Any character gets this far, so the range of the count rests on dials.valid() below.
        dials.count = word[0] - '0';
        word = nextWord(rest);
        dials.addressLessOne = same(word, "address-1");
        if (dials.addressLessOne)
            word = nextWord(rest);
        if (!word.empty() || !dials.valid())
            return std::nullopt;
        return dials;
    }
    if (same(kind, "display")) {
        // The display's text for address 0: its prefix, then a zero a digit.
        const std::string_view shown = nextWord(rest);
        // The first zero parts prefix from digits: in "d.000" it is at 2, leaving the prefix "d."
        // and 5 - 2 = 3 digits. From there on only zeros may follow, and no further word.
        const auto zeros = shown.find('0');
        if (zeros == std::string_view::npos || shown.find_first_not_of('0', zeros) != std::string_view::npos
            || !nextWord(rest).empty())
            return std::nullopt;
        Display display{DisplayPrefix::None, int(shown.size() - zeros)};
        for (int prefix = 0; prefix < 4; ++prefix) {
            // same() needs its second argument in lower case, so the "A" of the prefix table is
            // replaced by "a" here.
            if (same(shown.substr(0, zeros), prefix == 1 ? "a" : kPrefixes[prefix]) && display.valid())
                return Display{DisplayPrefix(prefix), display.digits};
        }
        return std::nullopt;
    }
    const auto bank = readBankText(text);
    return bank ? std::optional<AddressSetting>(*bank) : std::nullopt;
}

std::optional<ProblemKind> settingProblem(int address, const AddressSetting &setting)
{
    switch (setting.kind) {
    case AddressSetting::Kind::Switches:
        return bankProblem(address, setting.bank);
    case AddressSetting::Kind::Dials:
        // Dials that show the address less one cannot show address 0, as that would need -1.
        if (address - (setting.dials.addressLessOne ? 1 : 0) < 0 || address > setting.dials.largest())
            return ProblemKind::BeyondBank;
        return std::nullopt;
    case AddressSetting::Kind::Display:
        // No range is checked for a display here; shownSetting finds out whether the digits hold
        // the address.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> shownSetting(int address, const AddressSetting &setting)
{
    if (setting.kind == AddressSetting::Kind::Switches || settingProblem(address, setting))
        return std::nullopt;
    const bool dials = setting.kind == AddressSetting::Kind::Dials;
    int value = address - (dials && setting.dials.addressLessOne ? 1 : 0);
    const int base = dials ? setting.dials.base() : 10;
    std::string shown = dials ? "" : kPrefixes[int(setting.display.prefix)];
    const std::size_t digits = std::size_t(dials ? setting.dials.count : setting.display.digits);
    shown.append(digits, '0');
    // Fills the zeros from the right and stops before the prefix. Address 47 on two hex dials
    // gives F, then 2, so "2F"; address 7 on a three-digit display with prefix A gives "A007".
    for (std::size_t at = shown.size(); at > shown.size() - digits && value > 0; --at, value /= base)
        shown[at - 1] = "0123456789ABCDEF"[value % base];
    if (value > 0) // more than the digits hold: no address of a universe
        return std::nullopt;
    return shown;
}

std::optional<PatchAddress> readPatchAddress(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return PatchAddress{};
    // Only the first separator splits the text. A second one stays in the address part, where
    // readNumber refuses it.
    const auto separator = text.find_first_of("./:-");
    if (separator == std::string_view::npos) {
        const auto absolute = readNumber(text);
        if (!absolute || *absolute > kMaxUniverse * kUniverseSize)
            return std::nullopt;
        if (*absolute == 0)
            return PatchAddress{};
        // Both numbers count from 1, so one is taken off before dividing and added back after.
        // With 512 channels to a universe, 512 is universe 1 address 512, and 513 is universe 2
        // address 1.
        return PatchAddress{(*absolute - 1) / kUniverseSize + 1, (*absolute - 1) % kUniverseSize + 1};
    }
    const auto universe = readNumber(trimmed(text.substr(0, separator)));
    const auto address = readNumber(trimmed(text.substr(separator + 1)));
    if (!universe || !address || *address > kUniverseSize || *universe > kMaxUniverse)
        return std::nullopt;
    // Address 0 gives the default PatchAddress whatever the universe, so this comes before
    // universe 0 is refused: "0.0" reads, "0.5" does not.
    if (*address == 0)
        return PatchAddress{};
    if (*universe == 0)
        return std::nullopt;
    return PatchAddress{*universe, *address};
}

std::optional<ProblemKind> bankProblem(int address, SwitchBank bank)
{
    // Off the steps first: the patch itself should start it on one.
    const int counted = address - (bank.addressLessOne ? 1 : 0);
    if (counted < 0)
        return ProblemKind::BeyondBank;
    // The step is a divisor and must not be 0; switchesOn makes sure with valid() first. At step
    // 16 with address-1, address 17 counts as 16 and passes, while 18 counts as 17 and does not.
    if (counted % bank.step != 0)
        return ProblemKind::NotStepStart;
    if (address > bank.largest())
        return ProblemKind::BeyondBank;
    return std::nullopt;
}

std::optional<unsigned> switchesOn(int address, SwitchBank bank)
{
    // The problem check also ensures that the division below leaves no remainder and that the
    // value fits the run.
    if (!bank.valid() || bankProblem(address, bank))
        return std::nullopt;
    const int value = (address - (bank.addressLessOne ? 1 : 0)) / bank.step;
    // The value's weights as the calculator's table sets them, S1 = 1 on;
    // the table is made once, the page asks for thousands of fixtures.
    static const std::array<unsigned, switchbank::kMaxAddress + 1> weights = [] {
        std::array<unsigned, switchbank::kMaxAddress + 1> all{};
        switchbank::SwitchTable table;
        for (int value = 0; value <= switchbank::kMaxAddress; ++value) {
            // Each value starts from a cleared table, so no switch of the value before is read as
            // on.
            switchbank::clear(table);
            switchbank::showAddress(table, value);
            for (int col = 0; col < switchbank::kSwitchCount; ++col) {
                if (table.cell(col, switchbank::kOnRow) == switchbank::kOnText)
                    all[std::size_t(value)] |= 1u << col;
            }
        }
        return all;
    }();
    unsigned on = 0;
    for (int weight = 0; weight < bank.runLength(); ++weight) {
        // Bit 0 of the result is S1. Value 5 has weights 0 and 2: in a run S4-S10 that is S4 and
        // S6, or S10 and S8 when reversed. Which way ON points plays no part here.
        if (weights[std::size_t(value)] & (1u << weight))
            on |= 1u << (bank.reversed ? bank.last - 1 - weight : bank.first - 1 + weight);
    }
    return on;
}

std::vector<Problem> findProblems(const std::vector<Fixture> &fixtures, const std::vector<std::string_view> &ids)
{
    std::vector<Problem> problems;
    const int count = int(fixtures.size());

    // Overlaps: each universe's fixtures by address; a fixture that starts at
    // or before the furthest end so far shares channels with the fixture that
    // reaches there.
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        if (fixtures[std::size_t(i)].at.patched())
            order.push_back(i);
    }
    // Equal addresses fall back to the fixture's index, so of two on the same address the later
    // one in the list is reported.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const auto &x = fixtures[std::size_t(a)].at;
        const auto &y = fixtures[std::size_t(b)].at;
        return x.universe != y.universe ? x.universe < y.universe
                                        : x.address != y.address ? x.address < y.address : a < b;
    });
    std::vector<int> overlapsWith(std::size_t(count), -1);
    int reaching = -1; // the fixture of this universe whose channels end furthest
    for (const int i : order) {
        const Fixture &fixture = fixtures[std::size_t(i)];
        // Comparing with the furthest reach, not just the previous fixture, finds overlaps across
        // a short one. With channels 1-20, 5-6 and 10-12, the third clears the second but still
        // meets the first.
        if (reaching >= 0 && fixtures[std::size_t(reaching)].at.universe == fixture.at.universe
            && fixture.at.address <= lastChannel(fixtures[std::size_t(reaching)])) {
            overlapsWith[std::size_t(i)] = reaching;
            if (lastChannel(fixture) > lastChannel(fixtures[std::size_t(reaching)]))
                reaching = i;
        } else {
            reaching = i;
        }
    }

    // Duplicate IDs: the fixtures by ID, each after the first of its ID.
    std::vector<int> byId;
    // The list of IDs may be shorter than that of the fixtures; those beyond it, like those with
    // an empty ID, are never duplicates.
    for (int i = 0; i < count && std::size_t(i) < ids.size(); ++i) {
        if (!ids[std::size_t(i)].empty())
            byId.push_back(i);
    }
    std::sort(byId.begin(), byId.end(), [&](int a, int b) {
        return ids[std::size_t(a)] != ids[std::size_t(b)] ? ids[std::size_t(a)] < ids[std::size_t(b)] : a < b;
    });
    std::vector<int> sameIdAs(std::size_t(count), -1);
    for (std::size_t k = 1; k < byId.size(); ++k) {
        // Equal IDs stand together in list order, and the first index is handed along: for
        // fixtures 2, 5 and 7 with one ID, both 5 and 7 point to 2.
        if (ids[std::size_t(byId[k])] == ids[std::size_t(byId[k - 1])])
            sameIdAs[std::size_t(byId[k])] = sameIdAs[std::size_t(byId[k - 1])] >= 0 ? sameIdAs[std::size_t(byId[k - 1])] : byId[k - 1];
    }

    // Problems come out in fixture order. An unpatched fixture skips the address checks but can
    // still have a duplicate ID or an unknown channel count.
    for (int i = 0; i < count; ++i) {
        const Fixture &fixture = fixtures[std::size_t(i)];
        if (const int other = overlapsWith[std::size_t(i)]; other >= 0)
            problems.push_back({ProblemKind::Overlap, i, other});
        if (fixture.at.patched()) {
            if (lastChannel(fixture) > kUniverseSize)
                problems.push_back({ProblemKind::PastUniverseEnd, i});
            if (const auto kind = settingProblem(fixture.at.address, fixture.setting))
                problems.push_back({*kind, i});
        }
        if (const int first = sameIdAs[std::size_t(i)]; first >= 0)
            problems.push_back({ProblemKind::DuplicateId, i, first});
        if (fixture.channels <= 0)
            problems.push_back({ProblemKind::UnknownChannels, i});
    }
    return problems;
}

std::vector<PatchAddress> placeFixtures(const std::vector<Fixture> &fixtures, int count, int channels,
                                        PatchAddress start, int gap)
{
    std::vector<PatchAddress> placed;
    // Arguments that can never be met give an empty result. The universe's upper limit is tested
    // in the loop instead, where running out of universes gives fewer places than asked for.
    if (count <= 0 || channels <= 0 || channels > kUniverseSize || gap < 0 || start.universe < 1
        || start.address < 1 || start.address > kUniverseSize)
        return placed;
    // The channels in use, as (universe, first, last), in order; each
    // fixture placed joins them.
    struct Used
    {
        int universe, first, last;
        bool operator<(const Used &other) const
        {
            return universe != other.universe ? universe < other.universe : first < other.first;
        }
    };
    std::vector<Used> used;
    for (const Fixture &fixture : fixtures) {
        if (fixture.at.patched())
            used.push_back({fixture.at.universe, fixture.at.address, lastChannel(fixture)});
    }
    std::sort(used.begin(), used.end());
    PatchAddress at = start;
    while (int(placed.size()) < count) {
        // A fixture never straddles two universes. This also catches a start pushed past the end
        // by the blocked case below.
        if (at.address + channels - 1 > kUniverseSize)
            at = {at.universe + 1, 1};
        if (at.universe > kMaxUniverse)
            break;
        const int last = at.address + channels - 1;
        // Any range of this universe that begins before this end and ends at
        // or after this start stands in the way: start again after it.
        int blockedUntil = 0;
        // The scan begins at the universe's first range, since addresses start at 1 and sort after
        // 0. Ranges may overlap one another, so an early start does not rule out a late end.
        for (auto range = std::lower_bound(used.begin(), used.end(), Used{at.universe, 0, 0});
             range != used.end() && range->universe == at.universe && range->first <= last; ++range) {
            if (range->last >= at.address)
                blockedUntil = std::max(blockedUntil, range->last);
        }
        if (blockedUntil > 0) {
            // Moves past every range found in the way, so each pass gets further. Ten channels
            // from 1 with 5-8 and 20-30 in use move to 9 and fit as 9-18.
            at.address = blockedUntil + 1;
            continue;
        }
        placed.push_back(at);
        const Used fixture{at.universe, at.address, last};
        // Inserting in sorted position keeps the order that lower_bound relies on.
        used.insert(std::upper_bound(used.begin(), used.end(), fixture), fixture);
        // The gap follows placed fixtures only; after a range already in use the next one starts
        // directly. A start beyond the universe begins the next at 1, and the rest of the gap is
        // dropped.
        at.address = last + 1 + gap;
        if (at.address > kUniverseSize)
            at = {at.universe + 1, 1};
    }
    return placed;
}

} // namespace rig
