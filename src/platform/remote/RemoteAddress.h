#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Where the remote configuration document is read from: a file (a plain path or a file:
// address) or a plain HTTP address on a numeric IPv4 host or localhost. There is no TLS and no
// name lookup, so reading never waits on anything but the one host named.
struct RemoteAddress {
    enum class Kind { File, Http };
    Kind kind = Kind::File;
    std::string text;   // as given, for messages
    std::string path;   // File: the path to open
    std::string host;   // Http: the dotted IPv4 address to connect to
    uint16_t port = 80; // Http
    std::string target; // Http: the request target, "/" at least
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
