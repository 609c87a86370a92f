#pragma once

// A rig: fixtures patched into DMX universes, each setting its start address
// on a bank of DIP switches. These are the rules every view of a rig follows:
// where a fixture's channels lie, what is wrong with a patch, which switches
// a fixture's bank needs, and where the next fixture patched by hand goes.

#include <optional>
#include <string_view>
#include <vector>

namespace rig {

inline constexpr int kUniverseSize = 512;
// Enough for any console's patch; above it a text is no address.
inline constexpr int kMaxUniverse = 65535;

// How a fixture type reads its switches. The default is the calculator's:
// ten switches S1 = 1 ... S10 = 512, ON up.
struct SwitchBank
{
    bool nineSwitches = false; // S1-S9 set 1-511; S10 is a function of its own
    bool addressLessOne = false; // the switches set address - 1: all OFF is 1
    bool onDown = false; // only how it is drawn: ON is the lower position

    // As one small number, for the page: bit 0 nine, bit 1 less one, bit 2 down.
    int flags() const;
    static SwitchBank fromFlags(int flags);
};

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
    SwitchBank bank;
};

// An address as patches write it: "2.101", "2/101" or "2:101" (universe and
// address), or absolute, (universe - 1) * 512 + address. Blanks around it are
// allowed; empty, "0" or an address 0 is not patched. Anything else, an
// address above 512 in its universe or a universe 0, is no address.
std::optional<PatchAddress> readPatchAddress(std::string_view text);

// The switches ON for an address (bit 0 is S1), read from the switch bank's
// own table; none where the bank cannot set the address.
std::optional<unsigned> switchesOn(int address, SwitchBank bank);

enum class ProblemKind {
    Overlap = 1, // fixture and other share channels in one universe
    PastUniverseEnd = 2, // its channels run past 512
    NotSettable = 3, // its switch bank cannot set its address
    DuplicateId = 4, // other, an earlier fixture, has the same ID
    UnknownChannels = 5, // its channel count is not known
};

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
