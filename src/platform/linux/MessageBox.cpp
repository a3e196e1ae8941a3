// The system's message box on Linux: SDL's.
#include "platform/SystemMessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

namespace calidor::platform {

namespace {

// Warning and Information get their own SDL flags. Every other icon, Error included, shows as an
// error box.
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

void ShowSystemMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon) {
    std::string captionText(caption), bodyText(text);
    // If SDL cannot show the box, the caption and text go to stderr as a single line.
    if (SDL_ShowSimpleMessageBox(SdlFlags(icon), captionText.c_str(), bodyText.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", captionText.c_str(), bodyText.c_str());
}

}  // namespace calidor::platform
