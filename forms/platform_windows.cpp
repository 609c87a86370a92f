// The Windows desktop the window was designed for: its own fonts, the
// system's message box, and printing through the spooler, all linked into
// the one program file.
#include "platform.h"

#include "apptitle.h"
#include "printimage.h"
#include "printsystem.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <windows.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Fail(const QString &text)
{
    throw EPrinter(text.toStdString());
}

// The system's own words for an error code, in the user's language.
QString SystemReason(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, length).trimmed() : u"Fehler %1"_s.arg(code);
    LocalFree(text);
    if (reason.endsWith(u'.'))
        reason.chop(1); // the error report adds its own
    return reason;
}

std::wstring DefaultPrinter()
{
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    DWORD error = GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER) {
        std::wstring name(size, L'\0');
        if (GetDefaultPrinterW(name.data(), &size)) {
            name.resize(size ? size - 1 : 0);
            return name;
        }
        error = GetLastError();
    }
    if (error == ERROR_FILE_NOT_FOUND)
        Fail(u"Zur Zeit ist kein Standard-Drucker gewählt"_s);
    Fail(u"Das Drucksystem ist nicht erreichbar: %1"_s.arg(SystemReason(error)));
}

// A printer's device context, deleted with it.
class PrinterContext
{
public:
    explicit PrinterContext(const std::wstring &printer)
        : name_(QString::fromStdWString(printer))
        , dc_(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr))
    {
        if (!dc_)
            Fail(u"Der Drucker %1 ist nicht gültig: %2"_s.arg(name_, SystemReason(GetLastError())));
    }
    ~PrinterContext() { DeleteDC(dc_); }
    PrinterContext(const PrinterContext &) = delete;
    PrinterContext &operator=(const PrinterContext &) = delete;

    HDC Dc() const { return dc_; }
    [[noreturn]] void Refused() const
    {
        Fail(u"Der Drucker %1 hat den Druckauftrag nicht angenommen: %2"_s.arg(name_, SystemReason(GetLastError())));
    }

private:
    QString name_;
    HDC dc_;
};

void PrintPage(QWidget &widget)
{
    const PrinterContext printer(DefaultPrinter());
    const HDC dc = printer.Dc();
    // Made before the job starts: a page that cannot be made leaves no job.
    const QImage image = PrintImage(widget).convertToFormat(QImage::Format_RGB32);
    // Device coordinates start at the printable area's top left corner.
    const QSize size = PrintedSize(widget.size(), GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                                   widget.logicalDpiX(), widget.logicalDpiY());

    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = image.width();
    bitmap.bmiHeader.biHeight = -image.height(); // top row first, as QImage keeps it
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;

    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L""; // the job goes without a name: none was given
    if (StartDocW(dc, &document) <= 0)
        printer.Refused();
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const bool drawn = StartPage(dc) > 0
        && StretchDIBits(dc, 0, 0, size.width(), size.height(), 0, 0, image.width(), image.height(),
                         image.constBits(), &bitmap, DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR)
        && EndPage(dc) > 0;
    if (!drawn) {
        const DWORD error = GetLastError();
        AbortDoc(dc); // no half-made job is left in the queue
        SetLastError(error);
        printer.Refused();
    }
    if (EndDoc(dc) <= 0)
        printer.Refused();
}

} // namespace

std::unique_ptr<QApplication> StartWindowSystem(int &argc, char **argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

QString FontFamily(const QString &designed)
{
    return designed; // the design's own faces are the system's
}

void ShowErrorBox(const QString &text)
{
    // Without an owner and task-modal: centred on the screen, and every
    // window of the program waits until it is closed.
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()),
                reinterpret_cast<const wchar_t *>(ApplicationTitle().utf16()), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void PrintOnDefaultPrinter(QWidget &widget, QString *error)
{
    try {
        PrintPage(widget);
    } catch (const EPrinter &failure) {
        *error = QString::fromUtf8(failure.what());
    }
}
