#include "systemmessagebox.h"

std::optional<SystemMessageBox> CloseSystemMessageBox()
{
    return std::nullopt;
}
