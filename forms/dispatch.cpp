/*
 * Runs handlers and turns an error that escapes the outermost one into an error box; nested
 * handlers run bare, so their errors unwind to that outermost call.
 */
#include "dispatch.h"

#include "modal.h"
#include "platform.h"

#include <stdexcept>

QString ErrorReportText(const QString &errorText)
{
    // "Fehler" becomes "Fehler.", while a text ending in "." or "!" stays; the empty check guards
    // back().
    if (!errorText.isEmpty() && errorText.back() > u'.')
        return errorText + u'.';
    return errorText;
}

namespace {

void ReportError(const std::exception &error)
{
    ShowErrorBox(ErrorReportText(QString::fromUtf8(error.what())));
}

} // namespace

void Dispatch(const std::function<void()> &handler)
{
    if (HandlerDepth() > 0) {
        handler();
        return;
    }
    // The level is left before the report, so the report's loop is outermost.
    try {
        HandlerLevel level;
        handler();
    } catch (const std::exception &error) {
        ReportError(error);
    } catch (...) {
        ReportError(std::runtime_error("Unbekannter Fehler"));
    }
}
