// The print module: the page and its way to CUPS, loaded on the first print
// so that starting the program never pays for them.
//
// Every request goes over a connection of our own, and every wait on it is
// one of its short ones, between which the window paints and answers the
// desktop; all of them end at one deadline, so a print server that stops
// answering costs a few seconds and a clear report, never a frozen window.
// libcups' request functions are not used for this: they wait a fixed second
// for the server's go-ahead, deaf to both. The page is made in memory and
// sent in the same request that creates the job, so the print server creates
// a job only once the whole page has arrived.
#include "printpage.h"
#include "printsystem.h"

#include <QFile>
#include <QString>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait on the print server lets the window live.
constexpr double kWaitStepSeconds = 0.2;
constexpr int kPatienceMsecs = int(std::chrono::duration_cast<std::chrono::milliseconds>(kPrintPatience).count());

[[noreturn]] void Fail(const QString &text)
{
    throw EPrinter(text.toStdString());
}

// libcups says only "Host is down" when it cannot connect. For the local
// socket of a print server the reason is found by trying it once more.
QString WhyUnreachable()
{
    const char *server = cupsServer();
    if (server[0] != '/')
        return QString::fromUtf8(cupsLastErrorString());
    int error = 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", server);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0 || connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        error = errno;
    if (probe >= 0)
        close(probe);
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString::fromUtf8(cupsLastErrorString());
}

struct IppDeleter
{
    void operator()(ipp_t *message) const { ippDelete(message); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// What the server said to one request.
struct Answer
{
    Ipp response;                              // empty if none came
    ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
    QString reason;                            // the server's words, or the connection's
    bool documentSent = false;                 // the whole request, page and all, went out

    bool Ok() const { return response && status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
};

class PrintServer
{
public:
    PrintServer()
        : deadline_(Clock::now() + kPrintPatience)
    {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kPatienceMsecs, nullptr);
        if (!http_)
            Fail(u"Das Drucksystem ist nicht erreichbar (%1): %2"_s.arg(QString::fromLocal8Bit(cupsServer()),
                                                                       WhyUnreachable()));
        httpSetTimeout(http_, kWaitStepSeconds, &PrintServer::KeepWaiting, this);
    }
    ~PrintServer() { httpClose(http_); }
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;

    // Sends one request, with the page after it if there is one, and reads
    // the answer. The server is told the whole length at once and not asked
    // for a go-ahead, so no wait is longer than a step.
    Answer Ask(Ipp request, const char *resource, const QByteArray &document = {})
    {
        for (bool authenticated = false;; authenticated = true) {
            Answer answer;
            if (!Send(request.get(), resource, document))
                answer.reason = ConnectionError();
            else
                answer.documentSent = true;
            http_status_t status;
            do
                status = httpUpdate(http_);
            while (status == HTTP_STATUS_CONTINUE && !gaveUp_);
            // A server that wants to know who asks is told by the connection
            // itself where it can be (a local socket); a password is never asked.
            if (status == HTTP_STATUS_UNAUTHORIZED && !authenticated) {
                httpFlush(http_);
                if (cupsDoAuthentication(http_, "POST", resource) == 0 && httpReconnect2(http_, kPatienceMsecs, nullptr) == 0)
                    continue;
            }
            if (status == HTTP_STATUS_OK)
                Receive(answer);
            else if (status != HTTP_STATUS_ERROR) {
                httpFlush(http_);
                answer.reason = QString::fromUtf8(httpStatus(status));
            } else if (answer.reason.isEmpty()) {
                answer.reason = ConnectionError();
            }
            return answer;
        }
    }

    // Called after a request failed: a server that let the deadline pass is
    // reported as such, whatever became of the broken-off request, with what
    // became of the page: not printed, unless it had been sent in full, when
    // the server may still print it.
    void FailIfSilent(const QString &while_, bool pageSent = false) const
    {
        if (gaveUp_)
            Fail(u"Das Drucksystem hat %1 nicht innerhalb von %2 Sekunden geantwortet. %3"_s.arg(while_)
                     .arg(kPrintPatience.count())
                     .arg(pageSent ? u"Die Seite wird möglicherweise trotzdem gedruckt"_s
                                   : u"Die Seite wurde nicht gedruckt"_s));
    }

private:
    bool Send(ipp_t *request, const char *resource, const QByteArray &document)
    {
        if (!strcasecmp(httpGetField(http_, HTTP_FIELD_CONNECTION), "close")
            && httpReconnect2(http_, kPatienceMsecs, nullptr) != 0)
            return false;
        httpClearFields(http_);
        httpSetField(http_, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        httpSetField(http_, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http_));
        httpSetLength(http_, ippLength(request) + size_t(document.size()));
        if (httpPost(http_, resource) != 0)
            return false;
        ippSetState(request, IPP_STATE_IDLE);
        for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;)
            if ((state = ippWrite(http_, request)) == IPP_STATE_ERROR)
                return false;
        // In pieces the connection buffers: each goes out after a short wait
        // for room, never in one send that could block on a stalled server.
        constexpr qsizetype kPiece = 16384;
        for (qsizetype at = 0; at < document.size(); at += kPiece)
            if (httpWrite2(http_, document.constData() + at, size_t(qMin(kPiece, document.size() - at))) < 0)
                return false;
        return httpFlushWrite(http_) >= 0;
    }

    void Receive(Answer &answer)
    {
        answer.response.reset(ippNew());
        for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
            if ((state = ippRead(http_, answer.response.get())) == IPP_STATE_ERROR) {
                httpFlush(http_);
                answer.response.reset();
                answer.reason = ConnectionError();
                return;
            }
        }
        answer.status = ippGetStatusCode(answer.response.get());
        const char *message = ippGetString(ippFindAttribute(answer.response.get(), "status-message", IPP_TAG_TEXT), 0, nullptr);
        answer.reason = QString::fromUtf8(message ? message : ippErrorString(answer.status));
    }

    QString ConnectionError() const
    {
        const int error = httpError(http_);
        return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
    }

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

// The printer the user chose as theirs (LPDEST, PRINTER, their own and the
// machine's lpoptions), as every CUPS program finds it; empty when the
// choice is left to the print server.
QByteArray ChosenPrinter()
{
    if (const QByteArray destination = qgetenv("LPDEST"); !destination.isEmpty())
        return destination;
    if (const QByteArray printer = qgetenv("PRINTER"); !printer.isEmpty() && printer != "lp")
        return printer;
    const QByteArray serverRoot = qEnvironmentVariableIsEmpty("CUPS_SERVERROOT") ? QByteArray("/etc/cups")
                                                                                  : qgetenv("CUPS_SERVERROOT");
    for (const QByteArray &path : {qgetenv("HOME") + "/.cups/lpoptions", serverRoot + "/lpoptions"}) {
        QFile options(QString::fromLocal8Bit(path));
        if (!options.open(QIODevice::ReadOnly))
            continue;
        // "Default name[/instance] options..."; an instance is a set of
        // options, and the page takes none.
        while (!options.atEnd()) {
            const QList<QByteArray> words = options.readLine().simplified().split(' ');
            if (words.size() >= 2 && words[0].compare("Default", Qt::CaseInsensitive) == 0)
                return words[1].split('/').first();
        }
    }
    return {};
}

// The default printer as its server describes it.
struct Printer
{
    QByteArray name;
    QByteArray uri;
    PaperGeometry paper{QSizeF(210, 297), QMarginsF()}; // A4 without a rim when the printer does not say
    QByteArray media;                                   // the print system's name for the paper, or empty
};

int Hundredths(ipp_t *collection, const char *name)
{
    return ippGetInteger(ippFindAttribute(collection, name, IPP_TAG_INTEGER), 0);
}

// A printer of the server we talk to, by name, as the server knows it.
QByteArray PrinterUri(const QByteArray &name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.constData());
    return uri;
}

Printer DefaultPrinter(PrintServer &server)
{
    const QByteArray chosen = ChosenPrinter();
    Ipp request(ippNewRequest(chosen.isEmpty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES));
    if (!chosen.isEmpty())
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     PrinterUri(chosen).constData());
    static const char *const wanted[] = {"printer-name", "printer-uri-supported", "media-col-default", "media-default"};
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted),
                  nullptr, wanted);
    const Answer answer = server.Ask(std::move(request), "/");
    if (!answer.Ok()) {
        server.FailIfSilent(u"auf die Frage nach dem Standard-Drucker"_s);
        if (answer.status == IPP_STATUS_ERROR_NOT_FOUND)
            Fail(u"Zur Zeit ist kein Standard-Drucker gewählt"_s);
        Fail(u"Das Drucksystem ist nicht erreichbar: %1"_s.arg(answer.reason));
    }
    ipp_t *attributes = answer.response.get();
    Printer printer;
    printer.name = ippGetString(ippFindAttribute(attributes, "printer-name", IPP_TAG_NAME), 0, nullptr);
    printer.uri = ippGetString(ippFindAttribute(attributes, "printer-uri-supported", IPP_TAG_URI), 0, nullptr);
    if (printer.name.isEmpty())
        printer.name = chosen;
    if (printer.uri.isEmpty())
        printer.uri = PrinterUri(printer.name);
    // Sizes and rims come in hundredths of a millimetre.
    ipp_t *media = ippGetCollection(ippFindAttribute(attributes, "media-col-default", IPP_TAG_BEGIN_COLLECTION), 0);
    ipp_t *size = ippGetCollection(ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION), 0);
    const QSizeF paper(Hundredths(size, "x-dimension"), Hundredths(size, "y-dimension"));
    if (paper.width() > 0 && paper.height() > 0) {
        printer.paper.size = paper / 100.0;
        printer.paper.margins = QMarginsF(Hundredths(media, "media-left-margin"), Hundredths(media, "media-top-margin"),
                                          Hundredths(media, "media-right-margin"),
                                          Hundredths(media, "media-bottom-margin")) / 100.0;
        printer.media = ippGetString(ippFindAttribute(attributes, "media-default", IPP_TAG_ZERO), 0, nullptr);
    }
    return printer;
}

// Creates the job and sends its one document in one request. The job and
// its document go without a name: none was given.
void Submit(PrintServer &server, const Printer &printer, const QByteArray &pdf)
{
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, printer.uri.constData(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        Fail(u"Der Drucker %1 hat keine gültige Adresse: %2"_s.arg(QString::fromUtf8(printer.name),
                                                                   QString::fromUtf8(printer.uri)));

    Ipp request(ippNewRequest(IPP_OP_PRINT_JOB));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer.uri.constData());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    if (!printer.media.isEmpty())
        ippAddString(request.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, printer.media.constData());

    // The page goes from memory, so a full or missing temporary folder cannot cut it.
    const Answer answer = server.Ask(std::move(request), resource, pdf);
    if (answer.Ok())
        return;
    server.FailIfSilent(u"auf den Druckauftrag"_s, answer.documentSent);
    Fail(u"Der Drucker %1 hat den Druckauftrag nicht angenommen: %2"_s.arg(QString::fromUtf8(printer.name),
                                                                           answer.reason));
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
    PrintServer server;
    const Printer printer = DefaultPrinter(server);
    Submit(server, printer, MakePage(widget, printer.paper));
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
