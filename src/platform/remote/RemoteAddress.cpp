/*
 * Sorts an address into a file path or an http(s) URL and splits the latter into host, port and
 * target, refusing what does not fit with a message for the log. ParseRemoteAddress tries the http
 * prefixes first, then file:, then rejects other schemes, and takes what is left as a plain path.
 * ChooseRemoteConfigAddress picks the text to use and runs the same parser over an address found
 * in the data folder.
 */
#include "platform/remote/RemoteAddress.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "platform/files/RegularFile.h"

namespace platform {

namespace {

using engine::Quoted;

// Returns false in every case, so a parser can set the message and give up in one statement; a
// null `error` drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool HostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// http://HOST[:PORT][/TARGET] or https://...; HOST a name, a dotted IPv4 address or [IPv6].
bool ParseHttp(const std::string& text, bool secure, RemoteAddress& out, std::string* error) {
    const std::string rest = text.substr(secure ? 8 : 7);
    const size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    out.target = slash == std::string::npos ? "/" : rest.substr(slash);
    for (const char c : out.target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '#')
            return Fail(error, "the path of " + Quoted(text) + " must be plain printable ASCII without spaces");
    }
    if (authority.find('@') != std::string::npos)
        return Fail(error, Quoted(text) + " holds a user name; the configuration is read without one");
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return Fail(error, "the host of " + Quoted(text) + " has no closing ]");
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return Fail(error, "the host of " + Quoted(text) + " is malformed");
        if (!after.empty()) port = after.substr(1);
        // The search starts past the [ and must stop exactly at the final ], so only hex digits,
        // colons and dots lie between. "[::]", at four characters, is the shortest host accepted.
        if (host.size() < 4 || host.find_first_not_of("0123456789abcdefABCDEF:.", 1) != host.size() - 1)
            return Fail(error, "the host of " + Quoted(text) + " is no IPv6 address");
    } else {
        // An IPv6 address without brackets fails here: "::1" splits into host ":" and port "1",
        // and a colon is no host character.
        const size_t colon = authority.rfind(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty() || !std::all_of(host.begin(), host.end(), HostCharacter) || host.front() == '.' ||
            host.front() == '-')
            return Fail(error, "the host of " + Quoted(text) + " must be a name or a numeric address");
    }
    out.port = secure ? 443 : 80;
    // Comparing sizes, rather than testing whether port is empty, makes "host:" an error instead
    // of falling back to the default port.
    if (authority.size() > host.size()) { // a colon after the host
        // Length and digits are checked before std::stoi, which would throw on empty or
        // non-numeric text; five digits, at most 99999, fit an int.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) < 1 || std::stoi(port) > 65535)
            return Fail(error, "the port of " + Quoted(text) + " must be a number from 1 to 65535");
        out.port = static_cast<uint16_t>(std::stoi(port));
    }
    out.host = host;
    out.secure = secure;
    out.url = text;
    out.kind = RemoteAddress::Kind::Http;
    return true;
}

} // namespace

std::optional<RemoteAddress> ParseRemoteAddress(const std::string& text, std::string* error) {
    RemoteAddress out;
    out.text = text;
    if (text.empty()) {
        Fail(error, "the address is empty");
        return std::nullopt;
    }
    // The URL is later handed on as a C string, which would end at an embedded NUL.
    if (text.find('\0') != std::string::npos) {
        Fail(error, "the address holds a NUL byte");
        return std::nullopt;
    }
    for (const bool secure : {false, true}) {
        if (text.rfind(secure ? "https://" : "http://", 0) != 0) continue;
        if (!ParseHttp(text, secure, out, error)) return std::nullopt;
        return out;
    }
    if (text.rfind("file:", 0) == 0) {
        std::string path = text.substr(5);
        if (path.rfind("//", 0) == 0) {
            // file:///abs/path; a host other than none or localhost is somewhere else.
            path = path.substr(2);
            // "localhost/" has ten characters; dropping nine keeps the slash, so localhost/etc/a
            // becomes /etc/a.
            if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
            if (path.empty() || path.front() != '/') {
                Fail(error, Quoted(text) + " names another machine; use file:/PATH or file:///PATH");
                return std::nullopt;
            }
        }
        if (path.empty()) {
            Fail(error, Quoted(text) + " names no file");
            return std::nullopt;
        }
        out.path = path;
        return out;
    }
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos && text.find('/') > scheme) {
        Fail(error, Quoted(text) + ": only file paths, file:, http:// and https:// addresses are read");
        return std::nullopt;
    }
    out.path = text;
    return out;
}

std::string ChooseRemoteConfigAddress(const std::string& given, const std::string& dataDir, std::string* warning) {
    // A given address is returned unparsed, so its errors surface where it is parsed later.
    if (!given.empty() || dataDir.empty()) return given;
    const std::string file = dataDir + "/" + kRemoteConfigFileName;
    auto warn = [&](const std::string& why) {
        if (warning) *warning = file + ": " + why + "; no remote configuration this run";
        return std::string();
    };
    // Opened without blocking: a FIFO or a device put there by mistake would hold the start.
    std::string why;
    bool missing = false;
    const std::optional<std::string> text = ReadRegularFile(file, 4096, why, &missing);
    // A file that is not there leaves *warning untouched; other read failures are reported.
    if (!text && missing) return {}; // the usual case
    if (!text) return warn(why);
    const std::string& body = *text;
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return warn("not a JSON object");
    const auto it = doc.find("address");
    if (it == doc.end() || !it->is_string()) return warn("no text \"address\"");
    const std::string address = it->get<std::string>();
    std::string error;
    // Parsed only to validate it: the result is dropped and the text returned. An empty "address"
    // fails here and gives a warning.
    if (!ParseRemoteAddress(address, &error)) return warn(error);
    return address;
}

} // namespace platform
