/*
 * Keeps the process's log entries in one vector and escapes text for use in messages. Write stores
 * an entry and then hands it to the sink, under the same mutex that Count, Clear and SetSink take.
 * Quoted walks its input one character at a time and leaves it to Utf8Length to decide which bytes
 * form a whole character.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// Built on first use, so code that logs during static initialization finds it ready.
std::vector<LogEntry>& Storage() {
    static std::vector<LogEntry> entries;
    return entries;
}
Log::Sink& SinkRef() {
    static Log::Sink sink;
    return sink;
}
// One log for the process; games in threads of their own write to it in turn.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

void Log::Write(LogLevel level, const std::string& message) {
    // Held through the sink call too, so entries reach the sink in stored order. The mutex is not
    // recursive: a sink must not call Write, Count, Clear or SetSink.
    const std::lock_guard lock(LogMutex());
    auto& entries = Storage();
    // Dropping half at once keeps the costly front erase rare: at 10000 entries the oldest 5000
    // go, and the new one makes 5001.
    if (entries.size() >= kMaxEntries) entries.erase(entries.begin(), entries.begin() + kMaxEntries / 2);
    entries.push_back({level, message});
    if (SinkRef()) SinkRef()(entries.back());
}

const std::vector<LogEntry>& Log::Entries() { return Storage(); }

bool Log::Contains(const std::string& message) { return Count(message) > 0; }

int Log::Count(const std::string& message) {
    const std::lock_guard lock(LogMutex());
    const auto& e = Storage();
    return static_cast<int>(std::count_if(e.begin(), e.end(), [&](const LogEntry& x) { return x.message == message; }));
}

void Log::Clear() {
    const std::lock_guard lock(LogMutex());
    Storage().clear();
}

void Log::SetSink(Sink sink) {
    const std::lock_guard lock(LogMutex());
    SinkRef() = std::move(sink);
}

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

// Requires at < text.size(), since the lead byte is read unchecked. E2 82 AC gives 3; the same
// text cut after 82 gives 1.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // past U+10FFFF
    } else {
        // ASCII, a stray continuation byte (80..BF), or a lead that is never valid (C0, C1,
        // F5..FF).
        return 1;
    }
    // Must precede the reads below, which would otherwise run past the end of a cut-off character.
    if (at + length > text.size()) return 1;
    if (byte(at + 1) < low || byte(at + 1) > high) return 1;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 1;
    return length;
}

std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = Utf8Length(text, i);
            // U+0080..U+009F are the C1 controls, which some terminals obey.
            const bool control = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            // A C1 control falls through and is escaped bytewise: C2 85 becomes \xC2, then 85 is
            // met alone and becomes \x85.
            if (n > 1 && !control) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        }
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            // Backslash, x, two hex digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "'";
}

} // namespace engine
