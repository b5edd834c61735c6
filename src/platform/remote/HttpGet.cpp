#include "platform/remote/HttpGet.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>

namespace platform {

namespace {

// libcurl, opened with the first read of an address: linked in, it and the thirty libraries
// under it (TLS, Kerberos, LDAP...) would be mapped by every start of the game, --help and each
// headless replay included, that never reads one.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAdd = nullptr;
    decltype(&curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string error; // why libcurl cannot be used; empty when it can

    static const Curl& Get() {
        static const Curl loaded = Open(); // thread-safe, once
        return loaded;
    }

private:
    static Curl Open() {
        Curl c;
        // Kept open for the life of the process, as OpenSSL under it expects.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            c.error = std::string("http and https addresses need libcurl, which cannot be opened: ") +
                      (why ? why : "unknown error");
            return c;
        }
        bool all = true;
        auto find = [&](const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn != nullptr;
        };
        find("curl_global_init", c.globalInit);
        find("curl_easy_init", c.easyInit);
        find("curl_easy_setopt", c.easySetopt);
        find("curl_easy_getinfo", c.easyGetinfo);
        find("curl_easy_cleanup", c.easyCleanup);
        find("curl_easy_strerror", c.easyStrerror);
        find("curl_multi_init", c.multiInit);
        find("curl_multi_add_handle", c.multiAdd);
        find("curl_multi_remove_handle", c.multiRemove);
        find("curl_multi_perform", c.multiPerform);
        find("curl_multi_poll", c.multiPoll);
        find("curl_multi_info_read", c.multiInfoRead);
        find("curl_multi_cleanup", c.multiCleanup);
        find("curl_slist_append", c.slistAppend);
        find("curl_slist_free_all", c.slistFreeAll);
        if (!all) c.error = "the libcurl found lacks a function the game needs (7.66 or later is)";
        else if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl cannot start";
        return c;
    }
};

// A server that sends more head than this, over all its redirects, is not one we talk to.
constexpr size_t kMaxHead = 16 * 1024;
constexpr long kMaxRedirects = 5;
// How often a wait looks at the stop flag.
constexpr int kSliceMs = 50;

struct Transfer {
    size_t maxBody = 0;
    std::string body;
    size_t head = 0;
    bool bodyTooLarge = false;
    bool headTooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t.maxBody - t.body.size()) {
        t.bodyTooLarge = true;
        return 0; // anything but n ends the transfer
    }
    t.body.append(data, n);
    return n;
}

size_t OnHead(char*, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    t.head += n;
    if (t.head > kMaxHead) {
        t.headTooLarge = true;
        return 0;
    }
    return n;
}

HttpResponse Fail(std::string why) {
    HttpResponse r;
    r.error = std::move(why);
    return r;
}

struct Handles {
    const Curl& api;
    CURL* easy = api.easyInit();
    CURLM* multi = api.multiInit();
    curl_slist* headers = nullptr;
    bool added = false;
    ~Handles() {
        if (added) api.multiRemove(multi, easy);
        if (easy) api.easyCleanup(easy);
        if (multi) api.multiCleanup(multi);
        api.slistFreeAll(headers);
    }
};

// What went wrong, in words for the log; curl's own detail after a colon when it has one and
// it says more than ours. Where its detail counts time or bytes, ours stands alone: the cause is
// logged once a run, and the same fault must read the same each time.
std::string Cause(const Curl& api, CURLcode code, const char* detail, size_t maxBody) {
    const std::string more = detail && *detail ? std::string(": ") + detail : std::string();
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "no answer in full within the timeout";
    case CURLE_FILESIZE_EXCEEDED: return "the document is larger than " + std::to_string(maxBody) + " bytes";
    case CURLE_PARTIAL_FILE: return "the document was cut short";
    case CURLE_TOO_MANY_REDIRECTS: return "more than " + std::to_string(kMaxRedirects) + " redirects";
    case CURLE_PEER_FAILED_VERIFICATION: return "the server's certificate is not trusted" + more;
    case CURLE_SSL_CONNECT_ERROR: return "no secure connection" + more;
    case CURLE_SSL_CACERT_BADFILE: return "the certificate authorities cannot be read" + more;
    case CURLE_COULDNT_RESOLVE_HOST: return "the host's name cannot be found" + more;
    case CURLE_COULDNT_RESOLVE_PROXY: return "the proxy's name cannot be found" + more;
    case CURLE_COULDNT_CONNECT: return "cannot connect" + more;
    case CURLE_GOT_NOTHING: return "the server closed without answering";
    case CURLE_WEIRD_SERVER_REPLY: return "the response is not HTTP" + more;
    case CURLE_UNSUPPORTED_PROTOCOL: return "the answer cannot be read" + more;
    // What libcurl says of a single head line past its own limit.
    case CURLE_OUT_OF_MEMORY: return "the response is too large to read" + more;
    default: return std::string(api.easyStrerror(code)) + more;
    }
}

} // namespace

HttpResponse HttpGet(const std::string& url, bool secure, double timeoutSeconds, size_t maxBody,
                     const std::atomic<bool>* stop) {
    const Curl& api = Curl::Get();
    if (!api.error.empty()) return Fail(api.error);
    Handles h{api};
    if (!h.easy || !h.multi) return Fail("the HTTP client cannot start");
    Transfer transfer;
    transfer.maxBody = maxBody;
    char detail[CURL_ERROR_SIZE] = {};
    const long timeoutMs = timeoutSeconds <= 0.0 ? 1L : static_cast<long>(timeoutSeconds * 1000.0 + 0.5);
    h.headers = api.slistAppend(nullptr, "Accept: application/json");

    CURL* e = h.easy;
    // Every option counts: an older libcurl that refuses one (the protocol lists came in 7.85)
    // would otherwise fetch with less checked than asked.
    CURLcode refused = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (refused == CURLE_OK) refused = api.easySetopt(e, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_ERRORBUFFER, detail);
    set(CURLOPT_HTTPHEADER, h.headers);
    set(CURLOPT_USERAGENT, "sawdust");
    // http and https only, also where a redirect leads; an https document stays on https.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_TIMEOUT_MS, timeoutMs);
    set(CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl's built-in bundle otherwise hides OpenSSL's own variables; honour them as curl does.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file) set(CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir) set(CURLOPT_CAPATH, dir);
    // A declared length past the cap is refused before any of the body is read.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    set(CURLOPT_WRITEFUNCTION, OnBody);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_HEADERFUNCTION, OnHead);
    set(CURLOPT_HEADERDATA, &transfer);
    if (refused != CURLE_OK) return Fail(std::string("libcurl refused an option: ") + api.easyStrerror(refused));
    // A read stopped during a slow name lookup leaves the lookup's thread behind instead of
    // waiting for it (7.87 on; without it a stop waits for the lookup).
    api.easySetopt(e, CURLOPT_QUICK_EXIT, 1L);

    if (api.multiAdd(h.multi, e) != CURLM_OK) return Fail("the HTTP client cannot start");
    h.added = true;
    // The multi interface waits in short slices, so a stop is seen soon whatever the server does.
    int running = 1;
    while (running) {
        if (stop && stop->load()) return Fail("stopped");
        if (api.multiPerform(h.multi, &running) != CURLM_OK) return Fail("the HTTP client failed");
        if (running && api.multiPoll(h.multi, nullptr, 0, kSliceMs, nullptr) != CURLM_OK)
            return Fail("the HTTP client failed");
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* m = api.multiInfoRead(h.multi, &left))
        if (m->msg == CURLMSG_DONE) result = m->data.result;

    HttpResponse response;
    long status = 0;
    api.easyGetinfo(e, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    if (transfer.headTooLarge) return Fail("the response head is too large");
    if (result == CURLE_TOO_MANY_REDIRECTS) return Fail(Cause(api, result, detail, maxBody));
    if (status != 0 && status != 200 && (result == CURLE_OK || transfer.bodyTooLarge)) {
        response.error = "the server answered " + std::to_string(status);
        return response;
    }
    if (transfer.bodyTooLarge) return Fail(Cause(api, CURLE_FILESIZE_EXCEEDED, nullptr, maxBody));
    if (result != CURLE_OK) return Fail(Cause(api, result, detail, maxBody));
    response.body = std::move(transfer.body);
    response.ok = true;
    return response;
}

} // namespace platform
