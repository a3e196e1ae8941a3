// Message boxes on every system: the test hook and the log file of
// CALIDOR_MESSAGE_LOG (see MessageBox.h) come before the system's own box.
#include "platform/MessageBox.h"

#include <cstdlib>
#include <fstream>

#include "platform/SystemMessageBox.h"

namespace calidor::platform {

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

bool AppendToLog(const char* file, std::string_view caption, std::string_view text) {
    std::ofstream log(file, std::ios::binary | std::ios::app);
    log << "caption: " << caption << "\ntext: " << text << "\n--\n";
    log.flush();
    return bool(log);
}

}  // namespace

void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon) {
    if (Hook()) {
        Hook()(caption, text, icon);
        return;
    }
    if (const char* log = std::getenv("CALIDOR_MESSAGE_LOG"); log != nullptr && *log != '\0') {
        if (AppendToLog(log, caption, text)) return;
    }
    ShowSystemMessageBox(caption, text, icon);
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

}  // namespace calidor::platform
