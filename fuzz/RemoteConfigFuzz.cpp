// The remote configuration's readers on arbitrary text. The first byte picks which:
// even: the document. Every value kept is a whole number of the document under its key, every
//       member is either kept or named as left out, and anything that is not a JSON object is
//       refused with a cause.
// odd:  an address. One that is taken is a file with a path, or an http(s) address whose host
//       is a plain name or numeric address and which goes to the HTTP client as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "FuzzCheck.h"
#include "platform/remote/LocalRemoteConfig.h"
#include "platform/remote/RemoteAddress.h"

using fuzzcheck::Require;

namespace {

void Document(const std::string& text) {
    std::unordered_map<std::string, int64_t> values;
    std::vector<std::string> skipped;
    std::string cause;
    const bool ok = platform::LocalRemoteConfig::ParseDocument(text, values, skipped, cause);
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    Require(ok == (!doc.is_discarded() && doc.is_object()), "a document is taken exactly when it is a JSON object");
    if (!ok) {
        Require(!cause.empty(), "a refused document says why");
        return;
    }
    Require(values.size() + skipped.size() == doc.size(), "every member is kept or left out");
    for (const auto& [key, value] : values) {
        const nlohmann::json& v = doc.at(key);
        Require(v.is_number_integer(), "only whole numbers are kept");
        Require(v.is_number_unsigned() ? v.get<uint64_t>() == static_cast<uint64_t>(value) : v.get<int64_t>() == value,
                "a kept value is the document's");
    }
    for (const std::string& key : skipped) Require(!values.count(key), "a member left out is not kept");
}

void Address(const std::string& text) {
    std::string error;
    const auto address = platform::ParseRemoteAddress(text, &error);
    if (!address) {
        Require(!error.empty(), "a refused address says why");
        return;
    }
    if (address->kind == platform::RemoteAddress::Kind::File) {
        Require(!address->path.empty(), "a file address names a file");
        return;
    }
    const std::string& host = address->host;
    const bool bracketed = host.size() >= 4 && host.front() == '[' && host.back() == ']' &&
                           host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    const bool named = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
    Require(bracketed || named, "the host is a name, a dotted address or [IPv6]");
    Require(address->port >= 1, "the port is in range");
    Require(address->url == text, "the address is fetched as written");
    Require(text.rfind(address->secure ? "https://" : "http://", 0) == 0, "https is secure, http is not");
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        Require(u > 0x20 && u < 0x7f, "the address is plain printable ASCII");
    }
    Require(!address->target.empty() && address->target.front() == '/', "the target is a path");
    for (const char c : address->target) {
        const auto u = static_cast<unsigned char>(c);
        Require(u > 0x20 && u < 0x7f, "the target goes on the request line as it is");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        Document(text);
    } else {
        Address(text);
    }
    return 0;
}
