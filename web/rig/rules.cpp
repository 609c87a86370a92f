// The rig's rules for the page: the same C++ as every other view of a rig,
// over plain records the page writes into this module's memory. Loaded only
// when the rig is opened; the calculator never waits for it.
#include "rig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::int32_t> records; // per fixture: universe, address, channels, bank flags
std::string text; // written in by the page: IDs one a line, or an address text
std::vector<std::int32_t> out; // read out by the page
rig::PatchAddress read;

std::vector<rig::Fixture> fixtures()
{
    std::vector<rig::Fixture> all(records.size() / 4);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::int32_t *record = &records[i * 4];
        all[i] = {{record[0], record[1]}, record[2], rig::SwitchBank::fromFlags(record[3]).value_or(rig::SwitchBank{})};
    }
    return all;
}

} // namespace

extern "C" {

// Room for count fixtures' records.
__attribute__((export_name("fixtureBuffer"))) std::int32_t *FixtureBuffer(int count)
{
    records.assign(std::size_t(count) * 4, 0);
    return records.data();
}

// Room for size bytes of UTF-8 text.
__attribute__((export_name("textBuffer"))) char *TextBuffer(int size)
{
    text.resize(std::size_t(size));
    return text.data();
}

__attribute__((export_name("outBuffer"))) const std::int32_t *OutBuffer()
{
    return out.data();
}

// Whether the text buffer holds an address; it is then readUniverse() and readAddress().
__attribute__((export_name("readPatchAddress"))) int ReadPatchAddress()
{
    const auto address = rig::readPatchAddress(text);
    read = address.value_or(rig::PatchAddress{});
    return address.has_value();
}

__attribute__((export_name("readUniverse"))) int ReadUniverse()
{
    return read.universe;
}

__attribute__((export_name("readAddress"))) int ReadAddress()
{
    return read.address;
}

// The switches ON (bit 0 is S1), or -1 where the bank cannot set the address.
__attribute__((export_name("switchesOn"))) int SwitchesOn(int address, int flags)
{
    const auto on = rig::switchesOn(address, rig::SwitchBank::fromFlags(flags).value_or(rig::SwitchBank{}));
    return on ? int(*on) : -1;
}

// Why the bank cannot set the address: the problem's kind, or 0 where it can.
__attribute__((export_name("bankFault"))) int BankFault(int address, int flags)
{
    const auto kind = rig::bankProblem(address, rig::SwitchBank::fromFlags(flags).value_or(rig::SwitchBank{}));
    return kind ? int(*kind) : 0;
}

// A bank's number, or -1 where the settings make none.
__attribute__((export_name("bankFlags"))) int BankFlags(int first, int last, int reversed, int lessOne, int step, int onDown)
{
    const rig::SwitchBank bank{first, last, reversed != 0, lessOne != 0, step, onDown != 0};
    return bank.valid() ? bank.flags() : -1;
}

// Whether the number is a bank; outBuffer() then holds first, last,
// reversed, less one, step, ON down and the largest address it sets.
__attribute__((export_name("readBank"))) int ReadBank(int flags)
{
    const auto bank = rig::SwitchBank::fromFlags(flags);
    if (!bank)
        return 0;
    out.assign({bank->first, bank->last, bank->reversed, bank->addressLessOne, bank->step, bank->onDown, bank->largest()});
    return 1;
}

// A bank as the rig's CSV writes it, into the text buffer: its length.
__attribute__((export_name("bankText"))) int BankText(int flags)
{
    text = rig::bankText(rig::SwitchBank::fromFlags(flags).value_or(rig::SwitchBank{}));
    return int(text.size());
}

__attribute__((export_name("textData"))) const char *TextData()
{
    return text.data();
}

// The bank the text buffer writes, or -1 where it is none.
__attribute__((export_name("readBankText"))) int ReadBankText()
{
    const auto bank = rig::readBankText(text);
    return bank ? bank->flags() : -1;
}

// The problems of the fixtures in the buffer, with the text buffer's IDs:
// how many; outBuffer() holds kind, fixture, other for each.
__attribute__((export_name("findProblems"))) int FindProblems()
{
    std::vector<std::string_view> ids;
    std::size_t from = 0;
    while (from <= text.size() && ids.size() < records.size() / 4) {
        const auto end = std::min(text.find('\n', from), text.size());
        ids.push_back(std::string_view(text).substr(from, end - from));
        from = end + 1;
    }
    out.clear();
    for (const rig::Problem &problem : rig::findProblems(fixtures(), ids))
        out.insert(out.end(), {std::int32_t(problem.kind), problem.fixture, problem.other});
    return int(out.size() / 3);
}

// Where count fixtures patched by hand go among the fixtures in the buffer:
// how many found room; outBuffer() holds universe, address for each.
__attribute__((export_name("placeFixtures"))) int PlaceFixtures(int count, int channels, int universe, int address, int gap)
{
    out.clear();
    for (const rig::PatchAddress &at : rig::placeFixtures(fixtures(), count, channels, {universe, address}, gap))
        out.insert(out.end(), {at.universe, at.address});
    return int(out.size() / 2);
}

} // extern "C"
