#include "platform/remote/DocumentFetcher.h"

namespace platform {

// The browser build has no threads to read with; its remote configuration reports every
// fetch as invalid, so the built-in pacing values stay.
std::unique_ptr<IDocumentFetcher> MakeDocumentFetcher() { return nullptr; }

} // namespace platform
