/*
 * Handles pending events between waits; user input stays queued for later.
 */
#include "printsystem.h"

#include <QCoreApplication>

void KeepWindowAlive()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
