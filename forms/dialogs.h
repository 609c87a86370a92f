#pragma once

#include <QString>

// The program's own message: application title as caption, no symbol, "OK".
// Returns when the user has closed it; until then the window takes no input.
void ShowMessage(const QString &text);

// Like ShowMessage, with the error symbol: the default error report where
// the desktop has no message box of its own.
void ShowErrorMessage(const QString &text);
