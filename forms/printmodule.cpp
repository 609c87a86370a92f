// The print module: the page and its way to CUPS, loaded on the first print
// so that starting the program never pays for them.
//
// Every request goes over a connection of our own whose waits end at one
// deadline: a print server that stops answering costs the window a few
// seconds and a clear report, never a freeze. The page is made in memory
// and sent in the same request that creates the job, so the print server
// creates a job only once the whole page has arrived.
#include "printpage.h"
#include "printsystem.h"

#include <QString>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// How often libcups asks whether to go on waiting.
constexpr double kWaitStepSeconds = 0.2;

[[noreturn]] void Fail(const QString &text)
{
    throw EPrinter(text.toStdString());
}

QString LastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// libcups says only "Host is down" when it cannot connect. For the local
// socket of a print server the reason is found by trying it once more.
QString WhyUnreachable()
{
    const char *server = cupsServer();
    if (server[0] != '/')
        return LastCupsError();
    int error = 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", server);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0 || connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        error = errno;
    if (probe >= 0)
        close(probe);
    return error ? QString::fromLocal8Bit(std::strerror(error)) : LastCupsError();
}

class PrintServer
{
public:
    PrintServer()
        : deadline_(Clock::now() + kPrintPatience)
    {
        const int msecs = int(std::chrono::duration_cast<std::chrono::milliseconds>(kPrintPatience).count());
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msecs, nullptr);
        if (!http_)
            Fail(u"Das Drucksystem ist nicht erreichbar (%1): %2"_s.arg(QString::fromLocal8Bit(cupsServer()),
                                                                       WhyUnreachable()));
        httpSetTimeout(http_, kWaitStepSeconds, &PrintServer::KeepWaiting, this);
    }
    ~PrintServer() { httpClose(http_); }
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;

    http_t *Http() const { return http_; }

    // Called after a request failed: a server that let the deadline pass is
    // reported as such, whatever libcups made of the broken-off request,
    // with what became of the page: not printed, unless it had been sent in
    // full, when the server may still print it.
    void FailIfSilent(const QString &while_, bool pageSent = false) const
    {
        if (gaveUp_)
            Fail(u"Das Drucksystem hat %1 nicht innerhalb von %2 Sekunden geantwortet. %3"_s.arg(while_)
                     .arg(kPrintPatience.count())
                     .arg(pageSent ? u"Die Seite wird möglicherweise trotzdem gedruckt"_s
                                   : u"Die Seite wurde nicht gedruckt"_s));
    }

private:
    static int KeepWaiting(http_t *, void *self)
    {
        KeepWindowAlive();
        auto *server = static_cast<PrintServer *>(self);
        server->gaveUp_ = Clock::now() >= server->deadline_;
        return server->gaveUp_ ? 0 : 1;
    }

    http_t *http_ = nullptr;
    Clock::time_point deadline_;
    bool gaveUp_ = false;
};

struct DestinationDeleter
{
    void operator()(cups_dest_t *destination) const { cupsFreeDests(1, destination); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

Destination DefaultPrinter(const PrintServer &server)
{
    Destination destination(cupsGetNamedDest(server.Http(), nullptr, nullptr));
    if (destination)
        return destination;
    server.FailIfSilent(u"auf die Frage nach dem Standard-Drucker"_s);
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_OK || status == IPP_STATUS_ERROR_NOT_FOUND)
        Fail(u"Zur Zeit ist kein Standard-Drucker gewählt"_s);
    Fail(u"Das Drucksystem ist nicht erreichbar: %1"_s.arg(LastCupsError()));
}

struct Paper
{
    PaperGeometry geometry;
    QByteArray media; // the print system's name for it, or empty
};

// The printer's default paper and printable area; A4 without a rim when the
// printer does not say.
Paper DefaultPaper(const PrintServer &server, cups_dest_t *destination)
{
    Paper paper{{QSizeF(210, 297), QMarginsF()}, {}};
    cups_dinfo_t *info = cupsCopyDestInfo(server.Http(), destination);
    cups_size_t size{};
    const bool known = info && cupsGetDestMediaDefault(server.Http(), destination, info, 0, &size) != 0;
    cupsFreeDestInfo(info);
    if (!known) {
        server.FailIfSilent(u"auf die Frage nach dem Papier"_s);
        return paper;
    }
    // libcups gives hundredths of a millimetre.
    paper.geometry.size = QSizeF(size.width, size.length) / 100.0;
    paper.geometry.margins = QMarginsF(size.left, size.top, size.right, size.bottom) / 100.0;
    paper.media = QByteArray(size.media);
    return paper;
}

// Creates the job and sends its one document in one request. The job and
// its document go without a name: none was given.
void Submit(const PrintServer &server, cups_dest_t *destination, const QByteArray &media, const QByteArray &pdf)
{
    char uri[HTTP_MAX_URI];
    if (const char *supported = cupsGetOption("printer-uri-supported", destination->num_options, destination->options))
        std::snprintf(uri, sizeof uri, "%s", supported);
    else
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         destination->name);
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                        resource, sizeof resource) < HTTP_URI_STATUS_OK)
        Fail(u"Der Drucker %1 hat keine gültige Adresse: %2"_s.arg(QString::fromUtf8(destination->name),
                                                                   QString::fromUtf8(uri)));

    ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    if (!media.isEmpty()) {
        cups_option_t *options = nullptr;
        const int count = cupsAddOption("media", media.constData(), 0, &options);
        cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
        cupsFreeOptions(count, options);
    }

    // libcups sends a document from a file descriptor; one in memory keeps
    // the page off the disk, so a full or missing temporary folder cannot cut it.
    const int page = memfd_create("dipswitch-page", MFD_CLOEXEC);
    if (page < 0 || write(page, pdf.constData(), size_t(pdf.size())) != pdf.size() || lseek(page, 0, SEEK_SET) != 0) {
        const int error = errno;
        if (page >= 0)
            close(page);
        ippDelete(request);
        Fail(u"Die Druckseite konnte nicht bereitgelegt werden: %1"_s.arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    ipp_t *response = cupsDoIORequest(server.Http(), request, resource, page, -1); // frees the request
    // The reason is read before anything else can overwrite it.
    const ipp_status_t outcome = cupsLastError();
    const QString reason = LastCupsError();
    // libcups reads the page as it sends it: read to its end, it was sent.
    const bool pageSent = lseek(page, 0, SEEK_CUR) == pdf.size();
    close(page);
    ippDelete(response);
    if (response && outcome <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    server.FailIfSilent(u"auf den Druckauftrag"_s, pageSent);
    Fail(u"Der Drucker %1 hat den Druckauftrag nicht angenommen: %2"_s.arg(QString::fromUtf8(destination->name),
                                                                           reason));
}

// A print server that asks for a password gets none: libcups would ask for
// it on the terminal, where a window's user never looks, and wait.
const char *NoPassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr;
}

void PrintPage(QWidget &widget)
{
    cupsSetPasswordCB2(&NoPassword, nullptr);
    const PrintServer server;
    const Destination destination = DefaultPrinter(server);
    const Paper paper = DefaultPaper(server, destination.get());
    Submit(server, destination.get(), paper.media, MakePage(widget, paper.geometry));
}

} // namespace

extern "C" Q_DECL_EXPORT void dipswitchPrintWidget(QWidget *widget, QString *error)
{
    // Nothing escapes the module; an empty error means the page was taken.
    try {
        PrintPage(*widget);
        return;
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    if (error->isEmpty())
        *error = u"Der Druckauftrag ist fehlgeschlagen"_s;
}
