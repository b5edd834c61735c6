/*
 * Formats analytics events as JSON text, appending piece by piece to a string the caller owns, so
 * one buffer can gather many lines. AppendEventLine writes the fixed frame, sends names through
 * the string escaper, and picks the string or number writer for a value by its variant type. No
 * state is kept between calls.
 */
#include "platform/store/EventLine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"

namespace platform {

namespace {

// The shortest decimal that reads back as the same double, so 3 stays 3 and 0.1 stays 0.1.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // Seventeen significant digits identify any finite double, so the loop ends with a text that
    // reads back exactly. 0.25 gives "0.2" at precision 1, which does not match, then "0.25" at 2.
    // 100 already matches at precision 1 as "1e+02", which is still a JSON number.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    out += text;
}

void AppendTime(std::string& out, int64_t timeMs) {
    // Days to a civil date (proleptic Gregorian), counted in 400-year eras.
    int64_t days = timeMs / 86400000, ms = timeMs % 86400000;
    // Division truncates towards zero, so a time before 1970 can leave a negative remainder: -1
    // gives day 0 and ms -1, corrected to day -1 and ms 86399999.
    if (ms < 0) {
        ms += 86400000;
        --days;
    }
    // Years here start on 1 March, which puts the leap day last. For timeMs 0, z is 719468, era 4,
    // doe 135080, yoe 369, doy 306 and mp 10, giving day 1, month 1 and year 369 + 1600 + 1 =
    // 1970.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "\"%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ\"", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    out += text;
}

} // namespace

void AppendJsonString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A lead byte that begins no well-formed character counts as one byte on its own.
            const size_t length = engine::Utf8Length(text, i);
            if (length == 1) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

void AppendEventLine(std::string& out, int64_t timeMs, const std::string& name, const AnalyticsParams& params) {
    out += "{\"time\":";
    AppendTime(out, timeMs);
    out += ",\"name\":";
    AppendJsonString(out, name);
    out += ",\"params\":{";
    bool first = true;
    for (const auto& param : params) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, param.first);
        out += ':';
        if (const std::string* text = std::get_if<std::string>(&param.second)) {
            AppendJsonString(out, *text);
        } else {
            AppendNumber(out, std::get<double>(param.second));
        }
    }
    out += "}}\n";
}

// Follows adjustments of the system clock, so a later call can return a smaller value.
int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace platform
