/*
 * Derives a title from the executable's path and keeps one title for the whole program, empty
 * until it is set.
 */
#include "apptitle.h"

#include <QFileInfo>

namespace {

QString &Title()
{
    static QString title;
    return title;
}

} // namespace

QString ApplicationTitleFromPath(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    // The first dot counts: "DIPSWITCH.1.exe" is cut to "DIPSWITCH" and returned as "Dipswitch".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    return Title();
}

void SetApplicationTitle(const QString &title)
{
    Title() = title;
}
