// The Windows desktop the window was designed for: its own fonts, the
// system's message box, and printing through the spooler, all linked into
// the one program file.
#include "platform.h"

#include "apptitle.h"
#include "printimage.h"
#include "printsystem.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QWidget>

#include <windows.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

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

// One print for the spooler: the page's picture and how large it is on screen.
struct SpoolJob
{
    std::wstring printer;
    QImage image; // RGB32, the window drawn at a multiple of its screen size
    QSize screenSize;
    QSize screenDpi;
    std::promise<QString> outcome; // empty when the page was taken
};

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

// The job on the spooler: the page drawn at the top left corner of the
// printable area (where device coordinates start), at the size the window
// has on screen, in the printer's own resolution.
void Spool(const SpoolJob &job)
{
    const PrinterContext printer(job.printer);
    const HDC dc = printer.Dc();
    const QSize size = PrintedSize(job.screenSize, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                                   job.screenDpi.width(), job.screenDpi.height());
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = job.image.width();
    bitmap.bmiHeader.biHeight = -job.image.height(); // top row first, as QImage keeps it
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
        && StretchDIBits(dc, 0, 0, size.width(), size.height(), 0, 0, job.image.width(), job.image.height(),
                         job.image.constBits(), &bitmap, DIB_RGB_COLORS, SRCCOPY) != int(GDI_ERROR)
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

// Waits for the spooler's outcome no longer than the print's patience,
// keeping the window alive meanwhile.
QString WaitForSpooler(std::future<QString> &outcome, const QString &printer)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + kPrintPatience;
    QString error;
    while (outcome.wait_for(50ms) != std::future_status::ready) {
        KeepWindowAlive();
        if (std::chrono::steady_clock::now() >= deadline) {
            // The spooler may have taken the page just now, or may yet.
            error = u"Der Drucker %1 hat nicht innerhalb von %2 Sekunden geantwortet. "
                    u"Die Seite wird möglicherweise trotzdem gedruckt"_s.arg(printer).arg(kPrintPatience.count());
            break;
        }
    }
    return error.isEmpty() ? outcome.get() : error;
}

void PrintPage(QWidget &widget)
{
    auto job = std::make_shared<SpoolJob>();
    job->printer = DefaultPrinter();
    // Made before the job starts: a page that cannot be made leaves no job.
    job->image = PrintImage(widget).convertToFormat(QImage::Format_RGB32);
    job->screenSize = widget.size();
    job->screenDpi = QSize(widget.logicalDpiX(), widget.logicalDpiY());
    std::future<QString> outcome = job->outcome.get_future();

    // The spooler may wait on a printer or print server that does not
    // answer, and its calls cannot be broken off: they run on a thread of
    // their own, which the window waits for no longer than its patience.
    std::thread([job] {
        QString error;
        try {
            Spool(*job);
        } catch (const EPrinter &failure) {
            error = QString::fromUtf8(failure.what());
        }
        job->outcome.set_value(error);
    }).detach();

    const QString error = WaitForSpooler(outcome, QString::fromStdWString(job->printer));
    if (!error.isEmpty())
        Fail(error);
}

} // namespace

std::unique_ptr<QApplication> StartWindowSystem(int &argc, char **argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

QString FontFamily(const QString &designed)
{
    // "MS Sans Serif" is a bitmap face of a few fixed sizes: the font mapper
    // would snap every other size to one of them (the field's 20 pixels, and
    // every text at a display scale above 100%), and the text would no longer
    // fit the layout. Windows draws that name with its outline twin, made to
    // the same metrics, wherever text must scale; so does the window. Where
    // the twin is missing the bitmap face stays: a sans serif face still,
    // exact at 100%.
    static const bool hasOutlineTwin = QFontDatabase::hasFamily(u"Microsoft Sans Serif"_s);
    return designed == u"MS Sans Serif" && hasOutlineTwin ? u"Microsoft Sans Serif"_s : designed;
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
