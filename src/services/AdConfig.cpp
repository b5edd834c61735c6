/*
 * Turns optional JSON text into ad settings, falling back to built-in defaults. Read is the
 * forgiving entry: it calls Parse and logs a warning when the text is rejected. Parse starts from
 * the defaults and lets Reader objects overwrite the fields that are present. All readers of one
 * parse share a single error string, and once it is set the remaining reads do nothing, so a text
 * is accepted whole or not at all.
 */
#include "services/AdConfig.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

using nlohmann::json;

AdConfig AdConfig::Defaults() {
    // Fields not assigned below, such as testMode and bannerHeight, keep the values the type
    // itself gives them.
    AdConfig c;
    c.sdkKey = "QJGQeJUYgghk_JPrGbT_vcPtGce2F87H3GIcOsvWeTUlqRBt9GbgPV3FeODabD_nKwPAZsVOqgVdb4L9Utf3HW";
    c.adPlatform = "Sawdust Local Mediation";
    // These values are positional, so they depend on the order in which AdFormatConfig takes them.
    c.banner = {"34ecf7ccc598f5da", 1.0f, 1.0f, 0.0004, "HouseAds"};
    c.interstitial = {"08d71e4214f575aa", 1.0f, 1.0f, 0.012, "HouseAds"};
    c.rewarded = {"c0edf52f5d470e38", 1.0f, 1.0f, 0.021, "HouseAds"};
    return c;
}

bool AdConfig::IsSdkKey(std::string_view key) {
    if (key.size() != kSdkKeyLength) return false;
    for (char ch : key) {
        // Explicit ASCII ranges keep the check independent of the locale; a hyphen, for example,
        // is refused.
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return true;
}

bool AdConfig::IsAdUnitId(std::string_view id) {
    if (id.size() != kAdUnitIdLength) return false;
    for (char ch : id) {
        // Uppercase A to F is refused, so an ID must be written in lowercase.
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    }
    return true;
}

namespace {

// Reads one object's fields by name; the first problem wins and names its path.
class Reader {
public:
    // The object and the error string are held by reference and must outlive the reader; only the
    // path is its own copy.
    Reader(const json& object, std::string path, std::string& error) : m_Object(object), m_Path(std::move(path)), m_Error(error) {}

    // Catches misspelt names, which would otherwise be ignored and leave a default in place
    // unnoticed. False also when an earlier read has already failed.
    bool Known(std::initializer_list<const char*> names) {
        if (!m_Error.empty()) return false;
        for (const auto& item : m_Object.items()) {
            bool known = false;
            for (const char* name : names) known = known || item.key() == name;
            if (!known) return Fail(item.key(), "is not a known field");
        }
        return true;
    }

    // Without a validator the text only has to be non-empty. `form` completes the message after
    // "should be ", and `out` changes only when the value passes.
    void Text(const char* name, std::string& out, bool (*valid)(std::string_view), const char* form) {
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_string()) {
            Fail(name, "should be a string");
            return;
        }
        const std::string value = v->get<std::string>();
        if (valid ? !valid(value) : value.empty()) {
            Fail(name, std::string("should be ") + form);
            return;
        }
        out = value;
    }

    void Flag(const char* name, bool& out) {
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_boolean()) {
            Fail(name, "should be true or false");
            return;
        }
        out = v->get<bool>();
    }

    template <class T>
    void Number(const char* name, T& out, double min, double max) {
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_number()) {
            Fail(name, "should be a number");
            return;
        }
        const double value = v->get<double>();
        // Both bounds are allowed. NaN compares false against either bound, so it needs the
        // separate finite test. The check is made on the double, before the value is narrowed to
        // T.
        if (!std::isfinite(value) || value < min || value > max) {
            char range[96];
            std::snprintf(range, sizeof range, "should be from %g to %g", min, max);
            Fail(name, range);
            return;
        }
        out = static_cast<T>(value);
    }

    // The pointer leads into the parsed document and is valid only as long as that document is.
    const json* Object(const char* name) {
        const json* v = Find(name);
        if (!v) return nullptr;
        if (!v->is_object()) {
            Fail(name, "should be an object");
            return nullptr;
        }
        return v;
    }

    std::string PathOf(const char* name) const { return m_Path + "/" + name; }

private:
    // Null means either a missing field or an earlier failure, and callers return on both, leaving
    // the default in place. An explicit JSON null is found, and then fails the caller's type
    // check.
    const json* Find(const char* name) {
        if (!m_Error.empty()) return nullptr;
        auto it = m_Object.find(name);
        return it == m_Object.end() ? nullptr : &*it;
    }
    // Keeps the first message only, such as "/rewarded/duration should be from 0.5 to 600".
    // Returning false lets Known pass the result straight on.
    bool Fail(const std::string& name, const std::string& what) {
        if (m_Error.empty()) m_Error = m_Path + "/" + name + " " + what;
        return false;
    }

    const json& m_Object;
    std::string m_Path;
    std::string& m_Error;
};

bool NotEmpty(std::string_view s) { return !s.empty(); }

// Reads one ad format's object. `extra` is a setting that only some formats have and that lives
// outside AdFormatConfig; pass null for it when there is none.
void ReadFormat(Reader& parent, const char* name, AdFormatConfig& format, float* extra, const char* extraName,
                std::string& error) {
    const json* object = parent.Object(name);
    if (!object) return;
    Reader r(*object, parent.PathOf(name), error);
    // The two lists are separate because a null extraName must not reach the string comparison in
    // Known.
    if (extra ? !r.Known({"adUnitId", "latency", "fillRate", "revenue", "network", extraName})
              : !r.Known({"adUnitId", "latency", "fillRate", "revenue", "network"}))
        return;
    r.Text("adUnitId", format.adUnitId, &AdConfig::IsAdUnitId, "16 lowercase hexadecimal digits");
    r.Number("latency", format.latency, 0.0, 600.0);
    r.Number("fillRate", format.fillRate, 0.0, 1.0);
    r.Number("revenue", format.revenue, 0.0, 1000.0);
    r.Text("network", format.network, &NotEmpty, "a name");
    if (extra) r.Number(extraName, *extra, 0.5, 600.0);
}

} // namespace

std::optional<AdConfig> AdConfig::Parse(std::string_view text, std::string& error) {
    // Must be emptied first: the readers take any leftover text as a failure and would skip every
    // field.
    error.clear();
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "should be a JSON object";
        return std::nullopt;
    }
    // Fields absent from the text keep their defaults: {"banner":{"fillRate":0.5}} changes that
    // one number only.
    AdConfig c = Defaults();
    Reader r(doc, "", error);
    r.Known({"sdkKey", "adPlatform", "testMode", "bannerHeight", "banner", "interstitial", "rewarded"});
    r.Text("sdkKey", c.sdkKey, &IsSdkKey, "86 letters, digits or underscores");
    r.Text("adPlatform", c.adPlatform, &NotEmpty, "a name");
    r.Flag("testMode", c.testMode);
    r.Number("bannerHeight", c.bannerHeight, 0.0, 600.0);
    ReadFormat(r, "banner", c.banner, nullptr, nullptr, error);
    ReadFormat(r, "interstitial", c.interstitial, &c.interCloseDelay, "closeDelay", error);
    ReadFormat(r, "rewarded", c.rewarded, &c.rewardDuration, "duration", error);
    // By now some fields of `c` may already be overwritten, so on an error the whole object is
    // dropped.
    if (!error.empty()) return std::nullopt;
    return c;
}

AdConfig AdConfig::Read(const std::optional<std::string>& text, const std::string& origin) {
    // No text at all is a normal case and gives the defaults without a warning.
    if (!text) return Defaults();
    std::string error;
    if (std::optional<AdConfig> parsed = Parse(*text, error)) return *parsed;
    engine::Log::Warning("ads: " + origin + ": " + error + "; using the default ad settings");
    return Defaults();
}
