/*
 * Writes what a run said and showed as bare JSON fields, for a caller to place inside an object.
 * With nothing to list, the arrays are still written, empty.
 */
#include "platform/headless/SpokenJson.h"

#include <nlohmann/json.hpp>

#include "engine/Render.h"
#include "ui/Announcer.h"

namespace sawdust {

namespace {

// A JSON string; bytes that are not UTF-8 become U+FFFD rather than stopping the line.
void AppendString(std::string& out, const std::string& text) {
    // The -1 keeps the string on one line and the false leaves non-ASCII text unescaped. The
    // default error handler would throw on bad UTF-8.
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string AnnouncedJson(const Announcer* announcer) {
    std::string out = "\"announced\":[";
    if (announcer) {
        bool first = true;
        for (const std::string& said : announcer->Said()) {
            if (!first) out += ',';
            first = false;
            AppendString(out, said);
        }
    }
    return out + "]";
}

std::string TextsJson(const engine::DrawList& list) {
    std::string out = "\"texts\":[";
    bool first = true;
    for (const engine::DrawItem& item : list.items) {
        // Skipped items must not reach the comma logic, or the array would gain an empty entry.
        if (item.kind != engine::DrawItem::Kind::Text || item.text.empty() || item.color.a <= 0.0f) continue;
        if (!first) out += ',';
        first = false;
        AppendString(out, item.text);
    }
    return out + "]";
}

} // namespace sawdust
