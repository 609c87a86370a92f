#include "printer.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

using namespace Qt::StringLiterals;

PrintWidgetFunction LoadPrintModule(const QString &path)
{
    QLibrary module(path);
    if (!module.load()) {
        throw EPrinter(u"Die Druckfunktion ist nicht installiert: %1"_s.arg(module.errorString()).toStdString());
    }
    auto print = reinterpret_cast<PrintWidgetFunction>(module.resolve(kPrintWidgetSymbol));
    if (!print) {
        throw EPrinter(u"Die Druckfunktion ist beschädigt: %1"_s.arg(module.errorString()).toStdString());
    }
    return print; // the module stays loaded for the rest of the run
}

void PrintWidget(QWidget &widget)
{
    // Installed and built alike, the module lies at the same place relative
    // to the program.
    static const PrintWidgetFunction print = LoadPrintModule(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" DIPSWITCH_PRINT_MODULE));
    QString error;
    print(&widget, &error);
    if (!error.isEmpty())
        throw EPrinter(error.toStdString());
}
