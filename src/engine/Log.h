#pragma once
#include <functional>
#include <string>
#include <string_view>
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

// Installs a sink for as long as it lives, then puts back none. Declared before whatever logs
// while shutting down (the preference store's last save), it outlives it.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Log::Sink sink) { Log::SetSink(std::move(sink)); }
    ~ScopedLogSink() { Log::SetSink(nullptr); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;
};

// Text typed by someone else, in single quotes, fit to print in a message: whole UTF-8
// characters are kept; control characters (C0 and C1), stray or broken UTF-8 bytes, the
// quote and the backslash are escaped (\n, \t, \xNN, \', \\). A message then never cuts a
// character in two, and never sends the terminal an escape sequence.
std::string Quoted(std::string_view text);

// Bytes of the UTF-8 character that starts at text[at]: 2 to 4 for a well-formed multi-byte
// character, otherwise 1 (ASCII, or a byte that begins no valid character).
size_t Utf8Length(std::string_view text, size_t at);

} // namespace engine
