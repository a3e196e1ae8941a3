// The system's message box on Windows: MessageBox, over the active window.
#include "platform/SystemMessageBox.h"

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

void ShowSystemMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon) {
    UINT style = icon == MessageBoxIcon::Warning       ? MB_ICONWARNING
                 : icon == MessageBoxIcon::Information ? MB_ICONINFORMATION
                                                       : MB_ICONERROR;
    MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(), style | MB_OK | MB_SETFOREGROUND);
}

}  // namespace calidor::platform
