// The rig's rules for the page: the same C++ as every other view of a rig,
// over plain records the page writes into this module's memory. Loaded only
// when the rig is opened; the calculator never waits for it.
#include "rig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::int32_t> records; // per fixture: universe, address, channels, setting's flags
std::string text; // written in by the page: IDs one a line, or an address text
std::vector<std::int32_t> out; // read out by the page
rig::PatchAddress read;

// A number that is no setting is the default bank, as a rig kept before any was set.
rig::AddressSetting settingOf(int flags)
{
    return rig::AddressSetting::fromFlags(flags).value_or(rig::AddressSetting{});
}

std::vector<rig::Fixture> fixtures()
{
    std::vector<rig::Fixture> all(records.size() / 4);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::int32_t *record = &records[i * 4];
        all[i] = {{record[0], record[1]}, record[2], settingOf(record[3])};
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

// The switches ON (bit 0 is S1), or -1 where the bank cannot set the
// address, or the setting is no bank.
__attribute__((export_name("switchesOn"))) int SwitchesOn(int address, int flags)
{
    const rig::AddressSetting setting = settingOf(flags);
    const auto on = setting.kind == rig::AddressSetting::Kind::Switches ? rig::switchesOn(address, setting.bank) : std::nullopt;
    return on ? int(*on) : -1;
}

// What dials or a display show for the address, into the text buffer: its
// length, or -1 where they cannot show it (or the setting is a bank).
__attribute__((export_name("shownSetting"))) int ShownSetting(int address, int flags)
{
    const auto shown = rig::shownSetting(address, settingOf(flags));
    text = shown.value_or(std::string());
    return shown ? int(text.size()) : -1;
}

// Why the setting cannot set the address: the problem's kind, or 0 where it can.
__attribute__((export_name("bankFault"))) int BankFault(int address, int flags)
{
    const auto kind = rig::settingProblem(address, settingOf(flags));
    return kind ? int(*kind) : 0;
}

// A bank's number, or -1 where the settings make none.
__attribute__((export_name("bankFlags"))) int BankFlags(int first, int last, int reversed, int lessOne, int step, int onDown)
{
    const rig::SwitchBank bank{first, last, reversed != 0, lessOne != 0, step, onDown != 0};
    return bank.valid() ? bank.flags() : -1;
}

// Whether the number is a setting: 0 where it is none, else 1 + its kind.
// outBuffer() then holds for a bank first, last, reversed, less one, step,
// ON down and the largest address it sets; for dials how many, hexadecimal,
// less one and the largest; for a display its prefix and digits.
__attribute__((export_name("readBank"))) int ReadBank(int flags)
{
    const auto setting = rig::AddressSetting::fromFlags(flags);
    if (!setting)
        return 0;
    const rig::SwitchBank &bank = setting->bank;
    const rig::Dials &dials = setting->dials;
    switch (setting->kind) {
    case rig::AddressSetting::Kind::Switches:
        out.assign({bank.first, bank.last, bank.reversed, bank.addressLessOne, bank.step, bank.onDown, bank.largest()});
        break;
    case rig::AddressSetting::Kind::Dials:
        out.assign({dials.count, dials.hex, dials.addressLessOne, dials.largest()});
        break;
    case rig::AddressSetting::Kind::Display:
        out.assign({int(setting->display.prefix), setting->display.digits});
        break;
    }
    return 1 + int(setting->kind);
}

// A setting as the rig's CSV writes it, into the text buffer: its length.
__attribute__((export_name("bankText"))) int BankText(int flags)
{
    text = rig::settingText(settingOf(flags));
    return int(text.size());
}

__attribute__((export_name("textData"))) const char *TextData()
{
    return text.data();
}

// The setting the text buffer writes, or -1 where it is none.
__attribute__((export_name("readBankText"))) int ReadBankText()
{
    const auto bank = rig::readSettingText(text);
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
