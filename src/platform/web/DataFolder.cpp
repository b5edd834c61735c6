// The browser has no data folder: progress lives in IndexedDB, and there is no ads.json beside
// it to read, so the ads run on their default settings.
#include "platform/headless/AppRun.h"
#include "platform/store/DataDir.h"

namespace platform {
std::string DefaultDataDir() { return {}; }
} // namespace platform

namespace sawdust {
AdConfig ReadAdConfig(const std::string&) { return AdConfig::Defaults(); }
} // namespace sawdust
