/*
 * Counts running handlers in one shared depth, which a modal dialog sets aside while its loop
 * runs.
 */
#include "modal.h"

#include <QDialog>

namespace {

int depth = 0;

} // namespace

int HandlerDepth()
{
    return depth;
}

HandlerLevel::HandlerLevel()
{
    ++depth;
}

HandlerLevel::~HandlerLevel()
{
    --depth;
}

int RunModal(QDialog &dialog)
{
    const int saved = depth;
    depth = 0;
    const int result = dialog.exec();
    depth = saved;
    return result;
}
