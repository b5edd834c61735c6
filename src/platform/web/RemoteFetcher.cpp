// The browser reads the remote configuration with its own fetch(): asynchronous already, so no
// thread is needed. The page keeps the one read's outcome; the main thread looks at it from
// Take, once a frame.
#include <emscripten.h>

#include <string>

#include "platform/remote/DocumentFetcher.h"

namespace {

// The page's side: one read at a time, its outcome in Module.sawdustConfig.
EM_JS(void, sawdust_config_fetch, (const char* url, int timeoutMs, int maxBytes), {
  const read = Module.sawdustConfig = { done: false, bytes: null, cause: "" };
  if (typeof fetch !== "function" || typeof AbortController !== "function") {
    read.cause = "this page cannot fetch";
    read.done = true;
    return;
  }
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  fetch(UTF8ToString(url), { signal: controller.signal, cache: "no-store" })
    .then(async (response) => {
      if (!response.ok) throw new Error("the server answered " + response.status);
      const declared = Number(response.headers.get("Content-Length"));
      if (declared > maxBytes) throw new Error("the document is larger than " + maxBytes + " bytes");
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.length > maxBytes) throw new Error("the document is larger than " + maxBytes + " bytes");
      read.bytes = bytes;
    })
    .catch((e) => {
      read.cause = e && e.name === "AbortError" ? "no answer within the timeout" : String((e && e.message) || e);
    })
    .finally(() => {
      clearTimeout(timer);
      read.done = true;
    });
});

// -2: running or none; -1: failed; else the document's length.
EM_JS(int, sawdust_config_state, (), {
  const read = Module.sawdustConfig;
  if (!read || !read.done) return -2;
  return read.bytes ? read.bytes.length : -1;
});

EM_JS(void, sawdust_config_take, (char* out, int length), {
  const read = Module.sawdustConfig;
  HEAPU8.set(read.bytes.subarray(0, length), out);
  Module.sawdustConfig = null;
});

EM_JS(void, sawdust_config_cause, (char* out, int capacity), {
  const read = Module.sawdustConfig;
  stringToUTF8(read.cause || "unknown", out, capacity);
  Module.sawdustConfig = null;
});

class WebFetcher : public platform::IDocumentFetcher {
public:
    void Start(const platform::RemoteAddress& address, double timeoutSeconds, size_t maxBytes) override {
        // A path is read from the page's own site.
        const std::string& url = address.kind == platform::RemoteAddress::Kind::Http ? address.url : address.path;
        sawdust_config_fetch(url.c_str(), static_cast<int>(timeoutSeconds * 1000.0), static_cast<int>(maxBytes));
        m_Running = true;
    }
    std::optional<platform::FetchedDocument> Take() override {
        if (!m_Running) return std::nullopt;
        const int state = sawdust_config_state();
        if (state == -2) return std::nullopt;
        m_Running = false;
        platform::FetchedDocument document;
        if (state >= 0) {
            document.body.resize(static_cast<size_t>(state));
            sawdust_config_take(document.body.data(), state);
            document.ok = true;
        } else {
            char cause[256] = {};
            sawdust_config_cause(cause, sizeof cause);
            document.cause = cause;
        }
        return document;
    }
    // The page cannot block; the browser's frame loop polls instead.
    bool Wait(double) override { return !m_Running; }

private:
    bool m_Running = false;
};

} // namespace

namespace platform {

std::unique_ptr<IDocumentFetcher> MakeDocumentFetcher() { return std::make_unique<WebFetcher>(); }

} // namespace platform
