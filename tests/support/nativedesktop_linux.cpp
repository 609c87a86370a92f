#include "nativedesktop.h"

std::optional<SystemMessageBox> CloseSystemMessageBox()
{
    return std::nullopt;
}
