#pragma once
// The platform's way to hand a level code on: the desktop's clipboard, or the page's share
// sheet (LevelSharing.cpp here, platform/web/LevelSharingWeb.cpp in the browser).
#include "services/LevelShare.h"

namespace sawdust {
ILevelShare& PlatformLevelShare();
}
