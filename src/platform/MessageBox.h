// A modal message box with a caption, a text and an icon.
#pragma once

#include <functional>
#include <string_view>

namespace calidor::platform {

enum class MessageBoxIcon { Error, Warning, Information };

// Shows the box and waits until the user closes it. Where no display can show
// it, the caption and text go to the standard error stream instead.
// With the environment variable CALIDOR_MESSAGE_LOG naming a file, nothing is
// shown: the box is appended to that file as the lines "caption: <caption>",
// "text: <text>" (the text as it is, possibly over several lines) and "--",
// so that tests of the whole program never wait on a box.
void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon = MessageBoxIcon::Error);

// Replaces showing with a call of `hook` (tests); an empty hook restores it.
using MessageBoxHook = std::function<void(std::string_view caption, std::string_view text, MessageBoxIcon icon)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace calidor::platform
