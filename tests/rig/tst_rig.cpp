#include "rig.h"

#include <QTest>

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

Fixture at(int universe, int address, int channels, SwitchBank bank = {})
{
    return {{universe, address}, channels, bank};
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
    }

    void switchesOn()
    {
        QFETCH(int, address);
        QFETCH(int, flags);
        QFETCH(QString, on);
        QCOMPARE(switchNames(rig::switchesOn(address, SwitchBank::fromFlags(flags))), on);
    }

    void bankFlagsRoundTrip()
    {
        for (int flags = 0; flags < 8; ++flags)
            QCOMPARE(SwitchBank::fromFlags(flags).flags(), flags);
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
            at(1, 512, 1, SwitchBank::fromFlags(1)), // 5: 512 on nine switches
            at(0, 0, 4), // 6: not patched, shares an ID with 0
            at(2, 100, 0), // 7: channel count not known
            at(1, 20, 2), // 8: inside 1, which reaches further than 0
        };
        const std::vector<std::string_view> ids = {"101", "102", "103", "", "105", "106", "101", "", ""};
        const std::vector<Problem> expected = {
            {ProblemKind::Overlap, 2, 1},
            {ProblemKind::PastUniverseEnd, 4},
            {ProblemKind::Overlap, 5, 4},
            {ProblemKind::NotSettable, 5},
            {ProblemKind::DuplicateId, 6, 0},
            {ProblemKind::UnknownChannels, 7},
            {ProblemKind::Overlap, 8, 1},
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
