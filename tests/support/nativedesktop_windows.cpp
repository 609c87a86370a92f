#include "nativedesktop.h"

#include <windows.h>

#include <cwchar>

namespace {

// The dialog class of the system's message box.
constexpr wchar_t kDialogClass[] = L"#32770";
// The control that holds a message box's text, on Windows and in Wine.
constexpr int kTextId = 0xffff;

QString ClassOf(HWND window)
{
    wchar_t name[64];
    return QString::fromWCharArray(name, GetClassNameW(window, name, 64));
}

QString TextOf(HWND window)
{
    wchar_t text[1024];
    return QString::fromWCharArray(text, GetWindowTextW(window, text, 1024));
}

BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    if (!IsWindowVisible(window) || ClassOf(window) != QString::fromWCharArray(kDialogClass))
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

} // namespace

std::optional<SystemMessageBox> CloseSystemMessageBox()
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return std::nullopt;
    SystemMessageBox seen;
    seen.title = TextOf(box);
    seen.text = TextOf(GetDlgItem(box, kTextId));
    // The symbol is the system's shared error icon, whatever control shows it.
    const auto errorIcon = reinterpret_cast<LRESULT>(LoadIconW(nullptr, IDI_ERROR));
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const QString kind = ClassOf(child);
        if (kind.compare(u"Button", Qt::CaseInsensitive) == 0 && IsWindowVisible(child))
            seen.buttons << TextOf(child).remove(u'&');
        else if (kind.compare(u"Static", Qt::CaseInsensitive) == 0
                 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            seen.errorSymbol = seen.errorSymbol || SendMessageW(child, STM_GETICON, 0, 0) == errorIcon;
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return seen;
}
