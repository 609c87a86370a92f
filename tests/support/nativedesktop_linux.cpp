#include "nativedesktop.h"

std::optional<SystemMessageBox> CloseSystemMessageBox()
{
    return std::nullopt;
}

bool RunsUnderWine()
{
    return false;
}
