#include "moduleloader.h"
#include "printsystem.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A module's length of bytes, each of them wrong.
constexpr qint64 kGarbage = -2;

} // namespace

// The print module of the Linux program, opened on the first print.
class TestPrintModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without its module the program carries on and says why it cannot print.
    void missingPrintModuleIsReported()
    {
        try {
            LoadPrintModule(u"/nonexistent/dipswitch-print.so"_s);
            QFAIL("a missing module was loaded");
        } catch (const EPrinter &error) {
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(u"Die Druckfunktion ist nicht installiert"_s),
                     error.what());
        }
    }

    // A module cut short is mapped by the loader as if whole; touching the
    // missing part would end the program. It is reported instead, and the
    // whole module still loads.
    void damagedPrintModuleIsReported_data()
    {
        QTest::addColumn<qint64>("keptBytes");
        QTest::addColumn<QString>("report");
        const QString damaged = u"Die Druckfunktion ist beschädigt: "_s;
        QTest::newRow("1,000 bytes") << qint64(1000) << damaged;
        QTest::newRow("3,000 bytes") << qint64(3000) << damaged;
        QTest::newRow("14,000 bytes") << qint64(14000) << damaged;
        QTest::newRow("all but the last byte") << qint64(-1) << damaged;
        QTest::newRow("the header alone") << qint64(40) << damaged;
        QTest::newRow("empty") << qint64(0) << damaged;
        QTest::newRow("not a module") << kGarbage << damaged;
    }

    void damagedPrintModuleIsReported()
    {
        QFETCH(qint64, keptBytes);
        QFETCH(QString, report);
        QFile whole(QStringLiteral(DIPSWITCH_PRINT_MODULE_FILE));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray module = whole.readAll();
        QTemporaryDir folder;
        QFile cut(folder.filePath(u"dipswitch-print.so"_s));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        if (keptBytes == kGarbage)
            cut.write(QByteArray(module.size(), 'x'));
        else
            cut.write(module.left(keptBytes < 0 ? module.size() + keptBytes : keptBytes));
        cut.close();
        try {
            LoadPrintModule(cut.fileName());
            QFAIL("a damaged module was loaded");
        } catch (const EPrinter &error) {
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(report + cut.fileName()), error.what());
        }
        QVERIFY(LoadPrintModule(whole.fileName()) != nullptr);
    }
};

DIPSWITCH_TEST_MAIN(TestPrintModule)
#include "tst_printmodule.moc"
