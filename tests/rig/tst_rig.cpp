#include "rig.h"

#include <QTest>

#include <array>

using namespace rig;

Q_DECLARE_METATYPE(rig::PatchAddress)

namespace {

// "S1 S3 S10", as the rig lists a fixture's switches.
QString switchNames(std::optional<unsigned> on)
{
    if (!on)
        return QStringLiteral("cannot be set");
    QStringList names;
    for (int bit = 0; bit < 10; ++bit) {
        if (*on & (1u << bit))
            names << QStringLiteral("S%1").arg(bit + 1);
    }
    return names.join(u' ');
}

Fixture at(int universe, int address, int channels, AddressSetting setting = {})
{
    return {{universe, address}, channels, setting};
}

std::optional<AddressSetting> readSetting(const QByteArray &text)
{
    return rig::readSettingText(std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace

class TestRig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readPatchAddress_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("address");

        QTest::newRow("dot") << QByteArray("2.101") << true << 2 << 101;
        QTest::newRow("slash") << QByteArray("2/101") << true << 2 << 101;
        QTest::newRow("colon") << QByteArray("2:101") << true << 2 << 101;
        QTest::newRow("dash, zeros before") << QByteArray("1-005") << true << 1 << 5;
        QTest::newRow("blanks around and inside") << QByteArray(" 2 . 101\t") << true << 2 << 101;
        QTest::newRow("absolute, first universe") << QByteArray("101") << true << 1 << 101;
        QTest::newRow("absolute 512 is the first universe's last") << QByteArray("512") << true << 1 << 512;
        QTest::newRow("absolute 513 starts the second") << QByteArray("513") << true << 2 << 1;
        QTest::newRow("absolute in the third universe") << QByteArray("1125") << true << 3 << 101;
        QTest::newRow("last of a universe") << QByteArray("7.512") << true << 7 << 512;
        QTest::newRow("empty is not patched") << QByteArray("") << true << 0 << 0;
        QTest::newRow("blanks are not patched") << QByteArray("  ") << true << 0 << 0;
        QTest::newRow("zero is not patched") << QByteArray("0") << true << 0 << 0;
        QTest::newRow("address 0 is not patched") << QByteArray("3.0") << true << 0 << 0;

        QTest::newRow("address past its universe") << QByteArray("1.513") << false << 0 << 0;
        QTest::newRow("universe 0") << QByteArray("0.5") << false << 0 << 0;
        QTest::newRow("letters") << QByteArray("A1") << false << 0 << 0;
        QTest::newRow("sign") << QByteArray("-5") << false << 0 << 0;
        QTest::newRow("decimal comma") << QByteArray("2,101") << false << 0 << 0;
        QTest::newRow("two separators") << QByteArray("1.2.3") << false << 0 << 0;
        QTest::newRow("separator alone") << QByteArray(".") << false << 0 << 0;
        QTest::newRow("no universe") << QByteArray(".5") << false << 0 << 0;
        QTest::newRow("ten digits") << QByteArray("1234567890") << false << 0 << 0;
        QTest::newRow("absolute past the last universe") << QByteArray("33554433") << false << 0 << 0;
    }

    void readPatchAddress()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(int, universe);
        QFETCH(int, address);
        const auto read = rig::readPatchAddress(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(read.has_value(), valid);
        if (valid) {
            QCOMPARE(read->universe, universe);
            QCOMPARE(read->address, address);
        }
    }

    void switchesOn_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("on");

        // Ten switches, as the calculator reads them.
        QTest::newRow("ten: 1") << 1 << 0 << "S1";
        QTest::newRow("ten: 101") << 101 << 0 << "S1 S3 S6 S7";
        QTest::newRow("ten: 512") << 512 << 0 << "S10";
        QTest::newRow("ten: 1023") << 1023 << 0 << "S1 S2 S3 S4 S5 S6 S7 S8 S9 S10";
        QTest::newRow("ten: 1024") << 1024 << 0 << "cannot be set";
        // Nine switches: S10 is never part of the address.
        QTest::newRow("nine: 511") << 511 << 1 << "S1 S2 S3 S4 S5 S6 S7 S8 S9";
        QTest::newRow("nine: 512") << 512 << 1 << "cannot be set";
        // Address - 1: all OFF is address 1.
        QTest::newRow("less one: 1") << 1 << 2 << "";
        QTest::newRow("less one: 2") << 2 << 2 << "S1";
        QTest::newRow("less one: 512") << 512 << 2 << "S1 S2 S3 S4 S5 S6 S7 S8 S9";
        QTest::newRow("less one: 0") << 0 << 2 << "cannot be set";
        QTest::newRow("nine, less one: 512") << 512 << 3 << "S1 S2 S3 S4 S5 S6 S7 S8 S9";
        // ON down is only drawn otherwise.
        QTest::newRow("ON down: 101") << 101 << 4 << "S1 S3 S6 S7";
        // A four-channel dimmer: S4-S10 reversed (S10 = 1), address - 1,
        // step 4: block (address - 1) / 4.
        const int dimmer = SwitchBank{4, 10, true, true, 4}.flags();
        QTest::newRow("dimmer: 1, block 0") << 1 << dimmer << "";
        QTest::newRow("dimmer: 5, block 1") << 5 << dimmer << "S10";
        QTest::newRow("dimmer: 13, block 3") << 13 << dimmer << "S9 S10";
        QTest::newRow("dimmer: 509, block 127") << 509 << dimmer << "S4 S5 S6 S7 S8 S9 S10";
        QTest::newRow("dimmer: 6, no block's start") << 6 << dimmer << "cannot be set";
        QTest::newRow("dimmer: 513, past block 127") << 513 << dimmer << "cannot be set";
        // Reversed on all ten: S10 = 1, S1 = 512.
        QTest::newRow("reversed ten: 1") << 1 << SwitchBank{1, 10, true}.flags() << "S10";
        QTest::newRow("reversed ten: 512") << 512 << SwitchBank{1, 10, true}.flags() << "S1";
        // A run that starts further in: S2 = 1 ... S10 = 256.
        QTest::newRow("S2-S10: 3") << 3 << SwitchBank{2, 10}.flags() << "S2 S3";
        QTest::newRow("S2-S10: 512") << 512 << SwitchBank{2, 10}.flags() << "cannot be set";
    }

    void switchesOn()
    {
        QFETCH(int, address);
        QFETCH(int, flags);
        QFETCH(QString, on);
        QCOMPARE(switchNames(rig::switchesOn(address, SwitchBank::fromFlags(flags).value())), on);
    }

    void bankFlags()
    {
        // What was kept on devices and in links before reads as it did.
        QCOMPARE(SwitchBank::fromFlags(0).value(), SwitchBank{});
        QCOMPARE(SwitchBank::fromFlags(1).value(), (SwitchBank{1, 9}));
        QCOMPARE(SwitchBank::fromFlags(7).value(), (SwitchBank{1, 9, false, true, 1, true}));
        // Every number is one bank or none, and every bank one number.
        int banks = 0;
        for (int flags = 0; flags < 1 << 22; ++flags) {
            const auto bank = SwitchBank::fromFlags(flags);
            if (!bank)
                continue;
            ++banks;
            QVERIFY(bank->valid());
            QCOMPARE(bank->flags(), flags);
            QCOMPARE(rig::readBankText(rig::bankText(*bank)), bank);
        }
        QCOMPARE(banks, 55 * 2 * 2 * 512 * 2); // runs, reversed, less one, steps, ON down
        QVERIFY(!SwitchBank::fromFlags(-1));
        QVERIFY(!SwitchBank::fromFlags(1 << 22));
        QVERIFY(!SwitchBank::fromFlags(1 | 9 << 8)); // S1-S9 said twice
        QVERIFY(!SwitchBank::fromFlags(5 << 4 | 3 << 8)); // S6-S3
    }

    void bankText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("flags"); // -1: no bank

        QTest::newRow("the default") << QByteArray("S1-S10") << 0;
        QTest::newRow("empty is the default") << QByteArray("  ") << 0;
        QTest::newRow("nine") << QByteArray("S1-S9") << 1;
        QTest::newRow("every setting")
            << QByteArray("S4-S10 reversed address-1 step 4 ON down") << SwitchBank{4, 10, true, true, 4, true}.flags();
        QTest::newRow("any case, more blanks") << QByteArray(" s2-s8   STEP 3 on down ") << SwitchBank{2, 8, false, false, 3, true}.flags();
        QTest::newRow("a run backwards") << QByteArray("S9-S2") << -1;
        QTest::newRow("past S10") << QByteArray("S1-S11") << -1;
        QTest::newRow("step 0") << QByteArray("S1-S10 step 0") << -1;
        QTest::newRow("step without a number") << QByteArray("S1-S10 step") << -1;
        QTest::newRow("step past a universe") << QByteArray("S1-S10 step 513") << -1;
        QTest::newRow("ON alone") << QByteArray("S1-S10 ON") << -1;
        QTest::newRow("out of order") << QByteArray("S1-S10 address-1 reversed") << -1;
        QTest::newRow("a word too many") << QByteArray("S1-S10 reversed please") << -1;
        QTest::newRow("no run") << QByteArray("reversed") << -1;
        QTest::newRow("a sign") << QByteArray("S-1-S10") << -1;
    }

    void bankText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, flags);
        const auto bank = rig::readBankText(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(bank ? bank->flags() : -1, flags);
        if (bank)
            QCOMPARE(rig::readBankText(rig::bankText(*bank)), bank);
    }

    // Every bank against a model that reads switches as a technician does:
    // each pattern of the run adds up its switches' weights, times the
    // step, plus one where the bank counts address - 1. An address no
    // pattern gives cannot be set, for the reason the model finds.
    void switchesOnAgainstModel()
    {
        for (int first = 1; first <= 10; ++first) {
            for (int last = first; last <= 10; ++last) {
                for (const bool reversed : {false, true}) {
                    for (const bool lessOne : {false, true}) {
                        for (int step = 1; step <= 512; ++step) {
                            const SwitchBank bank{first, last, reversed, lessOne, step};
                            std::array<int, 513> patternOf;
                            patternOf.fill(-1);
                            const int length = last - first + 1;
                            for (int pattern = 0; pattern < 1 << length; ++pattern) {
                                int value = 0;
                                unsigned on = 0;
                                for (int k = 0; k < length; ++k) {
                                    if (!(pattern & (1 << k)))
                                        continue;
                                    const int number = first + k; // S<number> is ON
                                    on |= 1u << (number - 1);
                                    value += 1 << (reversed ? last - number : number - first);
                                }
                                const long address = long(value) * step + (lessOne ? 1 : 0);
                                if (address >= 1 && address <= 512)
                                    patternOf[std::size_t(address)] = int(on);
                            }
                            for (int address = 1; address <= 512; ++address) {
                                const auto on = rig::switchesOn(address, bank);
                                const auto fault = rig::bankProblem(address, bank);
                                const int expected = patternOf[std::size_t(address)];
                                if (expected >= 0 ? on != unsigned(expected) || fault.has_value()
                                                  : on.has_value()
                                            || fault != ((address - (lessOne ? 1 : 0)) % step ? ProblemKind::NotStepStart
                                                                                              : ProblemKind::BeyondBank))
                                    QFAIL(qPrintable(QStringLiteral("S%1-S%2%3%4 step %5, address %6: %7")
                                                         .arg(first).arg(last).arg(reversed ? " reversed" : "")
                                                         .arg(lessOne ? " less one" : "").arg(step).arg(address)
                                                         .arg(switchNames(on))));
                            }
                        }
                    }
                }
            }
        }
    }

    void settingFlags()
    {
        // A bank's number is its setting's, as kept before there were others.
        QCOMPARE(AddressSetting::fromFlags(7).value(), AddressSetting(SwitchBank{1, 9, false, true, 1, true}));
        // Every number is one setting or none, and every setting one number,
        // written and read back by the CSV.
        int dials = 0;
        int displays = 0;
        for (int flags = 1 << 22; flags < 4 << 22; ++flags) {
            const auto setting = AddressSetting::fromFlags(flags);
            if (!setting)
                continue;
            ++(setting->kind == AddressSetting::Kind::Dials ? dials : displays);
            QCOMPARE(setting->flags(), flags);
            QCOMPARE(rig::readSettingText(rig::settingText(*setting)), setting);
        }
        QCOMPARE(dials, 3 * 2); // three decimal, two or three hexadecimal; less one
        QCOMPARE(displays, 4 * 2); // prefixes, three or four digits
    }

    void settingText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("flags"); // -1: no setting

        QTest::newRow("a bank as it was") << QByteArray("S1-S9") << 1;
        QTest::newRow("three decimal dials") << QByteArray("dials 3") << AddressSetting(Dials{}).flags();
        QTest::newRow("two hex dials, less one") << QByteArray("dials hex 2 address-1") << AddressSetting(Dials{2, true, true}).flags();
        QTest::newRow("any case, more blanks") << QByteArray("  Dials  HEX 3 ") << AddressSetting(Dials{3, true}).flags();
        QTest::newRow("a display with A") << QByteArray("display A000") << AddressSetting(Display{DisplayPrefix::A}).flags();
        QTest::newRow("a display with d., four digits") << QByteArray("Display D.0000") << AddressSetting(Display{DisplayPrefix::DDot, 4}).flags();
        QTest::newRow("a display, digits alone") << QByteArray("display 000") << AddressSetting(Display{}).flags();
        QTest::newRow("a display with d") << QByteArray("display d0000") << AddressSetting(Display{DisplayPrefix::D, 4}).flags();
        QTest::newRow("two decimal dials") << QByteArray("dials 2") << -1;
        QTest::newRow("four hex dials") << QByteArray("dials hex 4") << -1;
        QTest::newRow("dials of no count") << QByteArray("dials") << -1;
        QTest::newRow("dials reversed") << QByteArray("dials 3 reversed") << -1;
        QTest::newRow("a display of two digits") << QByteArray("display A00") << -1;
        QTest::newRow("a prefix no display has") << QByteArray("display B000") << -1;
        QTest::newRow("a display's digits not zero") << QByteArray("display A001") << -1;
        QTest::newRow("a word too many") << QByteArray("display A000 please") << -1;
        QTest::newRow("a display of nothing") << QByteArray("display") << -1;
    }

    void settingText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, flags);
        const auto setting = readSetting(text);
        QCOMPARE(setting ? setting->flags() : -1, flags);
    }

    // Every kind of dials and display over every address, against models
    // of their own: each position of the dials, highest first, counted up,
    // and the display's text as printf writes it.
    void shownAgainstModel()
    {
        for (const Dials dials : {Dials{3}, Dials{3, false, true}, Dials{2, true}, Dials{2, true, true}, Dials{3, true}, Dials{3, true, true}}) {
            const int base = dials.hex ? 16 : 10;
            std::array<QByteArray, 513> shownAt;
            for (int value = 0; value < (dials.count == 3 ? base * base * base : base * base); ++value) {
                QByteArray digits;
                for (int position = dials.count - 1; position >= 0; --position) {
                    int weight = 1;
                    for (int k = 0; k < position; ++k)
                        weight *= base;
                    digits += "0123456789ABCDEF"[(value / weight) % base];
                }
                const int address = value + (dials.addressLessOne ? 1 : 0);
                if (address >= 1 && address <= 512)
                    shownAt[std::size_t(address)] = digits;
            }
            for (int address = 1; address <= 512; ++address) {
                const auto shown = rig::shownSetting(address, dials);
                const auto fault = rig::settingProblem(address, dials);
                const QByteArray &expected = shownAt[std::size_t(address)];
                if (expected.isEmpty() ? shown.has_value() || fault != ProblemKind::BeyondBank
                                       : shown != expected.toStdString() || fault.has_value())
                    QFAIL(qPrintable(QStringLiteral("%1, address %2: %3")
                                         .arg(QString::fromStdString(rig::settingText(dials))).arg(address)
                                         .arg(QString::fromStdString(shown.value_or("none")))));
            }
        }
        for (const auto &[prefix, text] : {std::pair{DisplayPrefix::None, ""}, {DisplayPrefix::A, "A"}, {DisplayPrefix::D, "d"}, {DisplayPrefix::DDot, "d."}}) {
            for (const int digits : {3, 4}) {
                for (int address = 1; address <= 512; ++address) {
                    const QByteArray expected = QByteArray(text) + QByteArray::number(address).rightJustified(digits, '0');
                    QCOMPARE(rig::shownSetting(address, Display{prefix, digits}), expected.toStdString());
                    QVERIFY(!rig::settingProblem(address, Display{prefix, digits}));
                }
            }
        }
        // Switches have no text: their switches are shown.
        QVERIFY(!rig::shownSetting(1, SwitchBank{}));
    }

    void findProblems()
    {
        // A small rig with one of each problem, and fixtures that only touch.
        const std::vector<Fixture> fixtures = {
            at(1, 1, 16), // 0: 1-16
            at(1, 17, 16), // 1: 17-32, touches 0
            at(1, 30, 8), // 2: 30-37, overlaps 1
            at(2, 30, 8), // 3: the same channels in another universe
            at(1, 500, 16), // 4: runs past 512
            at(1, 512, 1, SwitchBank{1, 9}), // 5: 512 on nine switches
            at(0, 0, 4), // 6: not patched, shares an ID with 0
            at(2, 100, 0), // 7: channel count not known
            at(1, 20, 2), // 8: inside 1, which reaches further than 0
            at(3, 6, 4, SwitchBank{4, 10, true, true, 4}), // 9: 6 is no start of a four-channel block
            at(4, 256, 1, Dials{2, true, true}), // 10: the most two hexadecimal dials count to, less one
            at(4, 257, 1, Dials{2, true, true}), // 11: past it
            at(4, 300, 1, Display{DisplayPrefix::A}), // 12: any address shows
        };
        const std::vector<std::string_view> ids = {"101", "102", "103", "", "105", "106", "101", "", "", "", "", "", ""};
        const std::vector<Problem> expected = {
            {ProblemKind::Overlap, 2, 1},
            {ProblemKind::PastUniverseEnd, 4},
            {ProblemKind::Overlap, 5, 4},
            {ProblemKind::BeyondBank, 5},
            {ProblemKind::DuplicateId, 6, 0},
            {ProblemKind::UnknownChannels, 7},
            {ProblemKind::Overlap, 8, 1},
            {ProblemKind::NotStepStart, 9},
            {ProblemKind::BeyondBank, 11},
        };
        QCOMPARE(rig::findProblems(fixtures, ids), expected);
    }

    void findProblemsOfManyFixtures()
    {
        // Twenty full universes of one-channel fixtures and nothing wrong;
        // then one more on the last channel of the tenth.
        std::vector<Fixture> fixtures;
        std::vector<std::string> numbers;
        for (int i = 0; i < 20 * 512; ++i) {
            fixtures.push_back(at(i / 512 + 1, i % 512 + 1, 1));
            numbers.push_back(std::to_string(i + 1));
        }
        std::vector<std::string_view> ids(numbers.begin(), numbers.end());
        QVERIFY(rig::findProblems(fixtures, ids).empty());
        fixtures.push_back(at(10, 512, 1));
        ids.emplace_back();
        const std::vector<Problem> expected = {{ProblemKind::Overlap, 20 * 512, 10 * 512 - 1}};
        QCOMPARE(rig::findProblems(fixtures, ids), expected);
    }

    void placeFixtures_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("channels");
        QTest::addColumn<PatchAddress>("start");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("placed");

        // The rig below holds 1.1-1.16, 1.40-1.49 and 2.1-2.512.
        QTest::newRow("after each other") << 3 << 8 << PatchAddress{1, 17} << 0 << "1.17 1.25 1.50";
        QTest::newRow("with a gap") << 2 << 8 << PatchAddress{1, 17} << 20 << "1.17 1.50";
        QTest::newRow("a start inside a fixture moves past it") << 1 << 4 << PatchAddress{1, 5} << 0 << "1.17";
        QTest::newRow("the universe's end starts the next free one")
            << 2 << 16 << PatchAddress{1, 490} << 0 << "1.490 3.1";
        QTest::newRow("fits exactly at the end") << 1 << 23 << PatchAddress{1, 490} << 0 << "1.490";
        QTest::newRow("nothing for no channels") << 2 << 0 << PatchAddress{1, 1} << 0 << "";
        QTest::newRow("nothing past a universe's size") << 1 << 513 << PatchAddress{1, 1} << 0 << "";
        QTest::newRow("nothing from no address") << 1 << 4 << PatchAddress{1, 0} << 0 << "";
        QTest::newRow("as far as the universes go")
            << 3 << 512 << PatchAddress{kMaxUniverse - 1, 1} << 0 << "65534.1 65535.1";
    }

    void placeFixtures()
    {
        QFETCH(int, count);
        QFETCH(int, channels);
        QFETCH(PatchAddress, start);
        QFETCH(int, gap);
        QFETCH(QString, placed);
        const std::vector<Fixture> fixtures = {at(1, 1, 16), at(1, 40, 10), at(2, 1, 512), at(0, 0, 8)};
        QStringList addresses;
        for (const PatchAddress &address : rig::placeFixtures(fixtures, count, channels, start, gap))
            addresses << QStringLiteral("%1.%2").arg(address.universe).arg(address.address);
        QCOMPARE(addresses.join(u' '), placed);
    }
};

QTEST_GUILESS_MAIN(TestRig)
#include "tst_rig.moc"
