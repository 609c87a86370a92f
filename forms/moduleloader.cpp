#include "moduleloader.h"

#include "printsystem.h"

#include <QFile>
#include <QLibrary>
#include <QString>

#include <link.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Damaged(const QString &path, const QString &why)
{
    throw EPrinter(u"Die Druckfunktion ist beschädigt: %1: %2"_s.arg(path, why).toStdString());
}

bool Within(quint64 offset, quint64 length, quint64 fileSize)
{
    return offset <= fileSize && length <= fileSize - offset;
}

// A shared object is mapped, not read: a part of it that the file no longer
// holds is found only when touched, and then ends the program (SIGBUS). So
// every part the loader maps must lie inside the file before it is loaded.
void CheckWholeModule(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // missing or unreadable: the loader's report says which
    const QByteArray image = file.readAll();
    const auto size = quint64(image.size());
    if (!image.startsWith(ELFMAG))
        Damaged(path, u"die Datei ist kein Programmmodul"_s);
    if (size < sizeof(ElfW(Ehdr)))
        Damaged(path, u"der Kopf fehlt"_s);
    ElfW(Ehdr) header;
    std::memcpy(&header, image.constData(), sizeof header);
    const auto programHeaders = quint64(header.e_phnum) * header.e_phentsize;
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || !Within(header.e_phoff, programHeaders, size))
        Damaged(path, u"die Segmenttabelle fehlt"_s);
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, image.constData() + header.e_phoff + quint64(i) * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD && !Within(segment.p_offset, segment.p_filesz, size))
            Damaged(path, u"die Datei ist zu kurz (%1 Bytes)"_s.arg(size));
    }
    if (header.e_shnum != 0 && !Within(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize, size))
        Damaged(path, u"die Datei ist zu kurz (%1 Bytes)"_s.arg(size));
}

} // namespace

PrintWidgetFunction LoadPrintModule(const QString &path)
{
    CheckWholeModule(path);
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
