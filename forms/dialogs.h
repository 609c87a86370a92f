#pragma once

#include <QString>

// The program's own message: application title as caption, no symbol, "OK".
// Returns when the user has closed it; until then the window takes no input.
void ShowMessage(const QString &text);

// The default error report: like ShowMessage, with the error symbol.
void ShowErrorReport(const QString &text);
