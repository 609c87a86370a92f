#pragma once

#include <QString>

// The executable's file name without directory and without everything from
// its first ".", every character after the first in lower case.
QString ApplicationTitleFromPath(const QString &executablePath);

// The title that captions the program's message boxes. Kept here rather than
// as Qt's display name, which would also be written into every window title.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);
