#include "engine/Log.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<LogEntry>& Storage() {
    static std::vector<LogEntry> entries;
    return entries;
}
Log::Sink& SinkRef() {
    static Log::Sink sink;
    return sink;
}
} // namespace

void Log::Write(LogLevel level, const std::string& message) {
    auto& entries = Storage();
    if (entries.size() >= kMaxEntries) entries.erase(entries.begin(), entries.begin() + kMaxEntries / 2);
    entries.push_back({level, message});
    if (SinkRef()) SinkRef()(entries.back());
}

const std::vector<LogEntry>& Log::Entries() { return Storage(); }

bool Log::Contains(const std::string& message) { return Count(message) > 0; }

int Log::Count(const std::string& message) {
    const auto& e = Storage();
    return static_cast<int>(std::count_if(e.begin(), e.end(), [&](const LogEntry& x) { return x.message == message; }));
}

void Log::Clear() { Storage().clear(); }

void Log::SetSink(Sink sink) { SinkRef() = std::move(sink); }

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace engine
