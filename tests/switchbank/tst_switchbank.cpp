#include "integertext.h"
#include "shownswitches.h"
#include "switchtable.h"

#include <QTest>

using namespace switchbank;

class TestSwitchBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseIntegerText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");

        QTest::newRow("decimal") << QByteArray("512") << true << 512;
        QTest::newRow("plus sign") << QByteArray("+512") << true << 512;
        QTest::newRow("leading zero stays decimal") << QByteArray("0512") << true << 512;
        QTest::newRow("dollar hex") << QByteArray("$200") << true << 512;
        QTest::newRow("x hex") << QByteArray("x200") << true << 512;
        QTest::newRow("X hex") << QByteArray("X200") << true << 512;
        QTest::newRow("0x hex") << QByteArray("0x200") << true << 512;
        QTest::newRow("0X hex, lower-case digits") << QByteArray("0X3ff") << true << 1023;
        QTest::newRow("dollar hex, upper-case digits") << QByteArray("$3FF") << true << 1023;
        QTest::newRow("leading blanks") << QByteArray("   512") << true << 512;
        QTest::newRow("above the switches") << QByteArray("1024") << true << 1024;
        QTest::newRow("negative") << QByteArray("-1") << true << -1;
        QTest::newRow("zero") << QByteArray("0") << true << 0;
        QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
        QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
        QTest::newRow("many leading zeros") << QByteArray("000000000000512") << true << 512;
        QTest::newRow("hex as 32-bit pattern") << QByteArray("$FFFFFFFF") << true << -1;
        QTest::newRow("hex top bit") << QByteArray("0x80000000") << true << int(-2147483647 - 1);
        QTest::newRow("hex with leading zeros") << QByteArray("$000000000001") << true << 1;

        QTest::newRow("trailing blank") << QByteArray("512 ") << false << 0;
        QTest::newRow("blank inside") << QByteArray("5 12") << false << 0;
        QTest::newRow("blank after sign") << QByteArray("- 5") << false << 0;
        QTest::newRow("sign before hex") << QByteArray("-$200") << false << 0;
        QTest::newRow("plus before 0x") << QByteArray("+0x10") << false << 0;
        QTest::newRow("empty") << QByteArray("") << false << 0;
        QTest::newRow("blanks only") << QByteArray("   ") << false << 0;
        QTest::newRow("letters") << QByteArray("abc") << false << 0;
        QTest::newRow("lone minus") << QByteArray("-") << false << 0;
        QTest::newRow("lone plus") << QByteArray("+") << false << 0;
        QTest::newRow("lone dollar") << QByteArray("$") << false << 0;
        QTest::newRow("lone x") << QByteArray("x") << false << 0;
        QTest::newRow("lone 0x") << QByteArray("0x") << false << 0;
        QTest::newRow("leading tab") << QByteArray("\t512") << false << 0;
        QTest::newRow("not hex digit") << QByteArray("$1G") << false << 0;
        QTest::newRow("decimal just over") << QByteArray("2147483648") << false << 0;
        QTest::newRow("negative just over") << QByteArray("-2147483649") << false << 0;
        QTest::newRow("eleven digits") << QByteArray("10000000000") << false << 0;
        QTest::newRow("nine hex digits") << QByteArray("$100000000") << false << 0;
        QTest::newRow("double sign") << QByteArray("--5") << false << 0;
        QTest::newRow("decimal point") << QByteArray("5.0") << false << 0;
        QTest::newRow("non-ASCII digit") << QByteArray("\xd9\xa5") << false << 0; // Arabic-Indic five
        QTest::newRow("full-width digit") << QByteArray("\xef\xbc\x95") << false << 0;
        QTest::newRow("embedded NUL") << QByteArray("5\0" "12", 4) << false << 0;
    }

    void parseIntegerText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(int, value);

        const auto parsed = switchbank::parseIntegerText(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void formatAddress_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0 << QByteArray("0");
        QTest::newRow("one") << 1 << QByteArray("1");
        QTest::newRow("middle") << 517 << QByteArray("517");
        QTest::newRow("all switches") << 1023 << QByteArray("1023");
    }

    void formatAddress()
    {
        QFETCH(int, address);
        QFETCH(QByteArray, text);
        QCOMPARE(QByteArray::fromStdString(switchbank::formatAddress(address)), text);
    }

    void showAddress_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("mask");
        QTest::newRow("all ten") << 1023 << 0x3FF;
        QTest::newRow("S10 only") << 512 << 0x200;
        QTest::newRow("S1 only") << 1 << 0x001;
        QTest::newRow("none for 0") << 0 << 0;
        QTest::newRow("none for negative") << -5 << 0;
        QTest::newRow("none for smallest") << int(-2147483647 - 1) << 0;
        QTest::newRow("51") << 51 << 0b110011;
        QTest::newRow("517") << 517 << 0x205;
        QTest::newRow("above range sets all") << 2000 << 0x3FF;
    }

    void showAddress()
    {
        QFETCH(int, address);
        QFETCH(int, mask);
        SwitchTable table;
        // A table left over from another address: Clear must wipe it.
        switchbank::clear(table);
        switchbank::showAddress(table, 0x3FF);
        switchbank::clear(table);
        switchbank::showAddress(table, address);
        QCOMPARE(ShownSwitches(table), mask);
        if (address >= 0 && address <= kMaxAddress)
            QCOMPARE(switchbank::readAddress(table), address);
    }

    void readAddress_data()
    {
        QTest::addColumn<QStringList>("onRow");
        QTest::addColumn<int>("total");
        const QString on = QStringLiteral("ON");
        QStringList sample(kSwitchCount);
        sample[0] = sample[2] = sample[9] = on;
        QTest::newRow("S1, S3, S10") << sample << 517;
        QTest::newRow("empty row") << QStringList(kSwitchCount) << 0;
        QStringList lowerCase(kSwitchCount);
        lowerCase[0] = QStringLiteral("on");
        lowerCase[1] = on;
        QTest::newRow("lower case is off") << lowerCase << 2;
        QStringList trailingBlank(kSwitchCount);
        trailingBlank[3] = QStringLiteral("ON ");
        trailingBlank[4] = QStringLiteral(" ON");
        QTest::newRow("blanks around are off") << trailingBlank << 0;
        QStringList offText(kSwitchCount);
        offText[5] = QStringLiteral("OFF");
        QTest::newRow("OFF in the ON row is off") << offText << 0;
    }

    void readAddress()
    {
        QFETCH(QStringList, onRow);
        QFETCH(int, total);
        SwitchTable table;
        for (int col = 0; col < kSwitchCount; ++col)
            table.setCell(col, kOnRow, onRow[col].toStdString());
        QCOMPARE(switchbank::readAddress(table), total);
    }

    void setSwitch_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("mask");
        // Starting from S2 and S4 ON, then acting on column 3 (S4) and column 0 (S1).
        QTest::newRow("ON row") << kOnRow << 0b1011;
        QTest::newRow("OFF row") << kOffRow << 0b0010;
        QTest::newRow("header row changes nothing") << kHeaderRow << 0b1010;
        QTest::newRow("parking row changes nothing") << kParkingRow << 0b1010;
    }

    void setSwitch()
    {
        QFETCH(int, row);
        QFETCH(int, mask);
        SwitchTable table;
        labelHeader(table);
        clear(table);
        switchbank::showAddress(table, 0b1010);
        switchbank::setSwitch(table, 3, row);
        switchbank::setSwitch(table, 0, row);
        QCOMPARE(ShownSwitches(table), mask);
        QCOMPARE(table.cell(3, kHeaderRow), std::string("S4"));
        QCOMPARE(table.cell(3, kParkingRow), std::string());
    }

    void labelHeaderAndClear()
    {
        SwitchTable table;
        labelHeader(table);
        clear(table);
        for (int col = 0; col < kSwitchCount; ++col) {
            // Appended, not "S" + text: GCC 12 at -O3 warns falsely (-Wrestrict)
            // of the string inserted before.
            std::string header = "S";
            header += std::to_string(col + 1);
            QCOMPARE(table.cell(col, kHeaderRow), header);
            QCOMPARE(table.cell(col, kOnRow), std::string());
            QCOMPARE(table.cell(col, kOffRow), std::string("OFF"));
            QCOMPARE(table.cell(col, kParkingRow), std::string());
        }
    }
};

QTEST_APPLESS_MAIN(TestSwitchBank)
#include "tst_switchbank.moc"
