#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/remote/RemoteAddress.h"

namespace platform {

// One read of the configuration document: its bytes, or why there are none.
struct FetchedDocument {
    bool ok = false;
    std::string body;
    std::string cause; // when not ok: what went wrong, for the log
};

// Reads a document away from the main thread, one at a time. Start and Take are called on the
// main thread only; the reading itself happens wherever the fetcher likes.
class IDocumentFetcher {
public:
    virtual ~IDocumentFetcher() = default;
    // Starts reading `address`, giving up after `timeoutSeconds` or past `maxBytes`. Not
    // called while a read runs.
    virtual void Start(const RemoteAddress& address, double timeoutSeconds, size_t maxBytes) = 0;
    // The finished read, once; empty while it runs or when none was started.
    virtual std::optional<FetchedDocument> Take() = 0;
    // Blocks until the running read has finished, at most `seconds`; true when it has (or none
    // runs).
    virtual bool Wait(double seconds) = 0;
};

// The fetcher of this build: a worker thread on the desktop, the page's fetch() in the
// browser. Null would mean there is no way to read here.
std::unique_ptr<IDocumentFetcher> MakeDocumentFetcher();

} // namespace platform
