// Message boxes through SDL, with the test hook and the log file of
// CALIDOR_MESSAGE_LOG (see MessageBox.h).
#include "platform/MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

Uint32 SdlFlags(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return SDL_MESSAGEBOX_ERROR;
    }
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
    std::string captionText(caption), bodyText(text);
    if (SDL_ShowSimpleMessageBox(SdlFlags(icon), captionText.c_str(), bodyText.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", captionText.c_str(), bodyText.c_str());
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

}  // namespace calidor::platform
