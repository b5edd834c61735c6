#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct HttpResponse {
    bool ok = false;    // a complete 200 response within the limits
    int status = 0;     // the status code, when one was read
    std::string body;
    std::string error;  // when not ok: why, for the log
};

// One HTTP/1.0 GET of `target` from a numeric IPv4 host, read to the end of the connection.
// Gives up after `timeoutSeconds` in all (connecting included), past `maxBody` bytes of body,
// or soon after `*stop` turns true. Blocks the calling thread; meant for a worker.
HttpResponse HttpGet(const std::string& host, uint16_t port, const std::string& target, double timeoutSeconds,
                     size_t maxBody, const std::atomic<bool>* stop = nullptr);

} // namespace platform
