#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What tests see of the desktop itself, beside Qt: nativedesktop_linux.cpp
// and nativedesktop_windows.cpp, as the program's platform layer does.

// A message box of the desktop's own that the program shows, as a user sees it.
struct SystemMessageBox
{
    QString title;
    QString text;
    QStringList buttons;
    bool errorSymbol = false;
};

// Closes the desktop's own message box that this program has open, with its
// OK button, and tells what it showed; nothing when none is open. On Linux
// every box is one of Qt's, so there is never one.
std::optional<SystemMessageBox> CloseSystemMessageBox();
