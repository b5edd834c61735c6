/*
 * Turns the command line into a ParsedLaunch with one of four outcomes: headless, help, an error
 * text or a filled LaunchOptions. A first pass looks for --headless alone, then a second reads
 * each option with its value, handing numbers to small parsers that accept a text only when it is
 * used up to its end. The first problem ends the reading. Checks between options wait until the
 * loop is done, so their order on the line does not matter.
 */
#include "platform/sdl/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sawdust {

namespace {

// Reads base 10 with no leading plus or space. "12px" fails because reading stops before the end,
// and an empty text fails for want of a digit.
bool ParseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseSeconds(const std::string& text, double& out) {
    // strtod reads nothing from an empty text and leaves end at its start, which is also its end,
    // so without this test it would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The finite test turns down "inf", "nan" and an overflow such as "1e999".
    return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0.0;
}

bool ParseSize(std::string_view text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // For "540x960" x is 3, giving 540 and 960; "540x960x2" fails because the second number stops
    // short of the end. A failure can leave w already changed.
    return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w >= 64 && h >= 64 &&
           w <= 8192 && h <= 8192;
}

} // namespace

const char* LaunchUsage() {
    return "usage: sawdust [--data-dir DIR] [--size WxH] [--level PATH] [--moves UDLRZ...]\n"
           "       sawdust --screenshot FILE.png [--after SECONDS] [--level PATH] [--moves UDLRZ...]\n"
           "       sawdust --bench-frames N [--level PATH] [--moves UDLRZ...]\n"
           "       sawdust --headless ...\n"
           "  --data-dir DIR      where progress and settings are kept\n"
           "  --level PATH        play this level file (progress is left alone)\n"
           "  --moves UDLRZ       play these commands, one each time the board is at rest (Z undoes)\n"
           "  --screenshot FILE   write a PNG of the window after SECONDS of simulated time (1), then exit\n"
           "  --bench-frames N    time N frames without vsync and print the figures as JSON\n"
           "  --size WxH          window size in points (540x960)\n";
}

ParsedLaunch ParseLaunchOptions(int argc, char** argv) {
    ParsedLaunch result;
    for (int i = 1; i < argc; ++i) {
        // Nothing else is checked in this pass, so options unknown to the second one raise no
        // error beside --headless.
        if (std::strcmp(argv[i], "--headless") == 0) {
            result.headless = true;
            return result;
        }
    }

    LaunchOptions options;
    bool afterGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
        const bool takesValue = arg == "--data-dir" || arg == "--screenshot" || arg == "--after" ||
                                arg == "--level" || arg == "--moves" || arg == "--bench-frames" ||
                                arg == "--size";
        if (!takesValue) {
            result.error = "unknown option '" + arg + "'";
            return result;
        }
        if (i + 1 >= argc) {
            result.error = arg + " needs a value";
            return result;
        }
        // The next argument is the value whatever it looks like: "--level --size" makes "--size"
        // the level path.
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--screenshot") {
            options.screenshotPath = value;
        } else if (arg == "--after") {
            if (!ParseSeconds(value, options.screenshotAfter)) {
                result.error = "--after wants seconds >= 0, not '" + value + "'";
                return result;
            }
            afterGiven = true;
        } else if (arg == "--level") {
            options.levelPath = value;
        } else if (arg == "--moves") {
            const size_t bad = value.find_first_not_of("UDLRZ");
            if (bad != std::string::npos) {
                result.error = "--moves takes the letters U, D, L, R and Z, not '" + value.substr(bad, 1) + "' in '" +
                               value + "'";
                return result;
            }
            options.moves = value;
        } else if (arg == "--bench-frames") {
            if (!ParseInt(value, options.benchFrames) || options.benchFrames < 1) {
                result.error = "--bench-frames wants a positive count, not '" + value + "'";
                return result;
            }
        } else if (arg == "--size") {
            if (!ParseSize(value, options.windowWidth, options.windowHeight)) {
                result.error = "--size wants WIDTHxHEIGHT (64..8192), not '" + value + "'";
                return result;
            }
        }
    }
    // afterGiven is kept because screenshotAfter alone cannot tell a given time from its starting
    // value.
    if (options.screenshotPath.empty() && afterGiven) {
        result.error = "--after goes with --screenshot";
        return result;
    }
    if (options.TakesScreenshot() && options.Benchmarks()) {
        result.error = "--screenshot and --bench-frames do not mix";
        return result;
    }
    // Options are handed over only here, so a result that ended early carries no half-read ones.
    result.options = options;
    return result;
}

} // namespace sawdust
