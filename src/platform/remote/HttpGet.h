#pragma once
#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

struct HttpResponse {
    bool ok = false;    // a complete 200 response within the limits
    int status = 0;     // the last status code, when one was read
    std::string body;
    std::string error;  // when not ok: why, for the log
};

// One GET of an http:// or https:// address through libcurl. HTTPS checks the server's
// certificate against the system's authorities (SSL_CERT_FILE and SSL_CERT_DIR stand in for
// them when set) and its name against the host; proxies come from the environment (http_proxy,
// https_proxy, no_proxy); a few redirects are followed, never from https to plain http. Gives up
// after `timeoutSeconds` in all (name lookup and connecting included), past `maxBody` bytes of
// body, or soon after `*stop` turns true. Blocks the calling thread; meant for a worker.
HttpResponse HttpGet(const std::string& url, bool secure, double timeoutSeconds, size_t maxBody,
                     const std::atomic<bool>* stop = nullptr);

} // namespace platform
