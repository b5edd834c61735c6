#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
};

// The engine log. Every entry is kept in memory (tests read them back) and handed to an
// optional sink (the desktop build prints to stderr).
class Log {
public:
    static void Info(const std::string& message) { Write(LogLevel::Info, message); }
    static void Warning(const std::string& message) { Write(LogLevel::Warning, message); }
    static void Error(const std::string& message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, const std::string& message);

    static const std::vector<LogEntry>& Entries();
    // True when an entry with exactly this message was logged (at any level).
    static bool Contains(const std::string& message);
    static int Count(const std::string& message);
    static void Clear();

    using Sink = std::function<void(const LogEntry&)>;
    static void SetSink(Sink sink);

    // Keeps memory bounded in long runs; the oldest entries go first.
    static constexpr size_t kMaxEntries = 10000;
};

const char* ToString(LogLevel level);

} // namespace engine
