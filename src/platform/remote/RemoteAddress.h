#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Where the remote configuration document is read from: a file (a plain path or a file:
// address) or an http:// or https:// address. HTTPS is checked against the system's
// certificate authorities (or SSL_CERT_FILE's) and the host's name.
struct RemoteAddress {
    enum class Kind { File, Http };
    Kind kind = Kind::File;
    std::string text;    // as given, for messages
    std::string path;    // File: the path to open
    bool secure = false; // Http: https://
    std::string host;    // Http: the host as written: a name, a dotted IPv4 address or [IPv6]
    uint16_t port = 80;  // Http: as written, else 80 or 443
    std::string target;  // Http: the request target, "/" at least
    std::string url;     // Http: the whole address to fetch
};

// Empty with *error set when `text` is no address this build can read.
std::optional<RemoteAddress> ParseRemoteAddress(const std::string& text, std::string* error);

// The data folder's remote configuration file: {"address": "..."}.
inline constexpr const char* kRemoteConfigFileName = "remote_config.json";

// The address to use: `given` (the command line) when not empty, else the one in the data
// folder's file, else none (empty). A file that cannot be read or holds no usable address is
// reported in *warning and ignored.
std::string ChooseRemoteConfigAddress(const std::string& given, const std::string& dataDir, std::string* warning);

} // namespace platform
