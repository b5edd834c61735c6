#pragma once
#include "services/IClipboard.h"

namespace sawdust {

// The desktop's clipboard through SDL. Lives as long as the process.
IClipboard& SdlClipboard();

} // namespace sawdust
