// The system's own modal message box, implemented once per system; the
// program shows boxes through ShowMessageBox (MessageBox.h).
#pragma once

#include <string_view>

#include "platform/MessageBox.h"

namespace calidor::platform {

// Shows the box and waits; where no box can be shown, the caption and text
// go to the standard error stream.
void ShowSystemMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon);

}  // namespace calidor::platform
