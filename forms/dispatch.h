#pragma once

#include <QString>

#include <functional>

// The text of the default error report: a "." is added when the error's text
// ends in a character that sorts after "." (a letter or digit, say).
QString ErrorReportText(const QString &errorText);

// The one way a handler runs. An error escaping the outermost handler is
// shown as the default error report and the event loop carries on; inside a
// nested handler it travels on to the handler that caused it.
void Dispatch(const std::function<void()> &handler);
