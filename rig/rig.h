#pragma once

// A rig: fixtures patched into DMX universes, each setting its start address
// on a bank of DIP switches, on rotary dials or in a display's menu. These are the rules every view of a rig follows:
// where a fixture's channels lie, what is wrong with a patch, which switches
// a fixture's bank needs, and where the next fixture patched by hand goes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rig {

inline constexpr int kUniverseSize = 512;
// Enough for any console's patch; above it a text is no address.
inline constexpr int kMaxUniverse = 65535;

// How a fixture type reads its switches. The default is the calculator's:
// ten switches S1 = 1 ... S10 = 512, ON up. Others carry the address on a
// run of the switches (the rest are functions of their own), may read it
// from the run's other end, and may count the address - 1, or blocks of
// step channels: a four-channel dimmer on S4-S10, reversed, address - 1,
// step 4 sets block (address - 1) / 4, S10 being 1.
struct SwitchBank
{
    int first = 1; // the run of address switches: S<first> ... S<last>
    int last = 10;
    bool reversed = false; // S<last> is 1, S<first> the highest
    bool addressLessOne = false; // they count address - 1: all OFF is 1
    int step = 1; // channels per count: a start every step channels
    bool onDown = false; // only how it is drawn: ON is the lower position

    bool valid() const;
    int runLength() const { return last - first + 1; }
    bool isAddressSwitch(int number) const { return number >= first && number <= last; }
    // The highest address the bank can set.
    int largest() const;

    // As one small number, for the page, the device's store and the link.
    // Bits 0-2 are as they always were (0 the default, 1 S1-S9, 2 address
    // - 1, 4 ON down), so what was kept before reads the same; bit 3
    // reversed, bits 4-7 first - 1, bits 8-11 last (0: S10, or S9 with
    // bit 0), bits 12-21 step - 1.
    int flags() const;
    // nullopt where the number is no bank (bits beyond, a run out of S1-S10).
    static std::optional<SwitchBank> fromFlags(int flags);
    bool operator==(const SwitchBank &) const = default;
};

// A bank as a CSV of the rig writes it: "S1-S10", then as they apply
// "reversed", "address-1", "step 4" and "ON down", one blank apart. Read
// back without regard to case or extra blanks; empty is the default.
std::string bankText(const SwitchBank &bank);
std::optional<SwitchBank> readBankText(std::string_view text);

// Rotary dials, the highest first: three decimal dials (hundreds, tens,
// ones), or two or three hexadecimal ones. Like a bank they may count
// address - 1, all at 0 being 1.
struct Dials
{
    int count = 3;
    bool hex = false;
    bool addressLessOne = false;

    bool valid() const { return hex ? count == 2 || count == 3 : count == 3; }
    int base() const { return hex ? 16 : 10; }
    int largest() const;
    bool operator==(const Dials &) const = default;
};

// A display menu's text for an address: a prefix or none, then the address
// in three or four digits with leading zeros ("A033", "d.0033", "033").
enum class DisplayPrefix { None, A, D, DDot };
struct Display
{
    DisplayPrefix prefix = DisplayPrefix::None;
    int digits = 3;

    bool valid() const { return digits == 3 || digits == 4; }
    bool operator==(const Display &) const = default;
};

// How a fixture type takes its address: a bank of DIP switches (the
// default), rotary dials or a display.
struct AddressSetting
{
    enum class Kind { Switches, Dials, Display };
    Kind kind = Kind::Switches;
    SwitchBank bank;
    Dials dials;
    Display display;

    AddressSetting() = default;
    AddressSetting(SwitchBank bank) : bank(bank) {}
    AddressSetting(Dials dials) : kind(Kind::Dials), dials(dials) {}
    AddressSetting(Display display) : kind(Kind::Display), display(display) {}

    // As one number, kept and handed on where a bank's flags were: a bank's
    // own (bits 0-21); dials 1 << 22, bit 0 hexadecimal, bit 1 address - 1,
    // bits 4-5 how many; a display 2 << 22, bits 0-1 its prefix (none, A,
    // d, d.), bit 2 four digits.
    int flags() const;
    static std::optional<AddressSetting> fromFlags(int flags);
    bool operator==(const AddressSetting &) const = default;
};

// A setting as the rig's CSV writes it: a bank as bankText() does, dials as
// "dials 3", "dials hex 2" (then "address-1" where they count it), a display
// as its text for address 0 ("display A000", "display d.0000"). Read back
// without regard to case or extra blanks; empty is the default bank.
std::string settingText(const AddressSetting &setting);
std::optional<AddressSetting> readSettingText(std::string_view text);

// What dials or a display show for an address: the dials' digits, highest
// first ("033", hexadecimal in capitals: "1F"), or the display's text
// ("A033"); none for switches, or where the setting cannot show it.
std::optional<std::string> shownSetting(int address, const AddressSetting &setting);

// Universe and address from 1; both 0 where the fixture is not patched.
struct PatchAddress
{
    int universe = 0;
    int address = 0;
    bool patched() const { return address != 0; }
    bool operator==(const PatchAddress &) const = default;
};

struct Fixture
{
    PatchAddress at;
    int channels = 0; // 0 where the count is not known
    AddressSetting setting;
};

// An address as patches write it: "2.101", "2/101", "2:101" or "2-101"
// (universe and address), or absolute, (universe - 1) * 512 + address. Blanks around it are
// allowed; empty, "0" or an address 0 is not patched. Anything else, an
// address above 512 in its universe or a universe 0, is no address.
std::optional<PatchAddress> readPatchAddress(std::string_view text);

// The switches ON for an address (bit 0 is S1), the run's value read from
// the switch bank's own table; none where the bank cannot set the address.
std::optional<unsigned> switchesOn(int address, SwitchBank bank);

enum class ProblemKind {
    Overlap = 1, // fixture and other share channels in one universe
    PastUniverseEnd = 2, // its channels run past 512
    BeyondBank = 3, // its address is past what its switch bank (or its dials) counts to
    DuplicateId = 4, // other, an earlier fixture, has the same ID
    UnknownChannels = 5, // its channel count is not known
    NotStepStart = 6, // its switch bank sets only every step-th address
};

// Why a bank cannot set an address (BeyondBank or NotStepStart); none where it can.
std::optional<ProblemKind> bankProblem(int address, SwitchBank bank);
// The same for any setting: dials past their largest count are BeyondBank.
std::optional<ProblemKind> settingProblem(int address, const AddressSetting &setting);

struct Problem
{
    ProblemKind kind;
    int fixture;
    int other = -1;
    bool operator==(const Problem &) const = default;
};

// Every problem of the rig, by fixture in the rig's order; ids[i] is the ID
// of fixture i, and an empty ID is no duplicate of another.
std::vector<Problem> findProblems(const std::vector<Fixture> &fixtures, const std::vector<std::string_view> &ids);

// Where count fixtures of the given channels go when patched by hand from
// start, each on the next channels no fixture of the rig (or placed before
// it) uses, with gap channels left after each: a fixture that would cross
// the end of its universe starts the next one, as consoles patch. Fewer
// come back where the universes run out.
std::vector<PatchAddress> placeFixtures(const std::vector<Fixture> &fixtures, int count, int channels,
                                        PatchAddress start, int gap);

} // namespace rig
