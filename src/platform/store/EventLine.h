#pragma once
#include <cstdint>
#include <string>

#include "services/Analytics.h"

namespace platform {

// One event as one line of JSON, the format of the event log:
//   {"time":"2026-01-02T03:04:05.678Z","name":"start_level_0","params":{"level":"3","value":0.25}}
// `time` is milliseconds since 1970 (UTC). Text parameters stay text and numbers stay
// numbers (a number JSON cannot hold, NaN or infinite, is written as null). Control
// characters are escaped and bytes that are not UTF-8 become U+FFFD, so any name or value
// gives valid JSON. The line ends in '\n' and is appended to `out`.
void AppendEventLine(std::string& out, int64_t timeMs, const std::string& name, const AnalyticsParams& params);

// `text` as a JSON string, quotes included, appended to `out`.
void AppendJsonString(std::string& out, const std::string& text);

// Milliseconds since 1970 by the system's clock.
int64_t WallClockMs();

} // namespace platform
