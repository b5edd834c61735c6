/*
 * Turns the command line into either a filled LaunchOptions, a request for help, version or
 * headless work, or an error text for the user. A first pass looks only for the headless options;
 * a second takes the arguments in order and checks each value as it comes; then the combinations
 * are checked, since those depend on the whole line. The options are built in a local and handed
 * over only at the very end, so a result with an error never carries half-read ones.
 */
#include "platform/app/LaunchOptions.h"

#include "board/LevelCode.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/Log.h"
#include "infra/Strings.h"
#include "platform/remote/RemoteAddress.h"
#include "ui/SafeArea.h"
#include "ui/TextSize.h"
#include "solver/Date.h"
#include "ui/Script.h"

namespace sawdust {

namespace {

using engine::Quoted;

// Succeeds only if the whole text is one number that fits an int: "12px" stops at the p and fails,
// and a number too large fails through ec. The output may already be written on failure ("12px"
// leaves 12 in it), so use it only after true.
bool ParseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus; a count or a size never has one.
    if (text.empty() || text.front() == '-') return false;
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Plain decimal seconds ("3", "0.5", ".25"): no sign, exponent, hex, inf or nan, and no spaces.
bool ParseSeconds(std::string_view text, double& out) {
    // Without a dot, substr takes the whole text and the fraction stays empty. ".25" splits into
    // "" and "25", "3." into "3" and "", and both pass; "1.2.3" fails because its fraction "2.3"
    // holds a dot.
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view part) { return part.find_first_not_of("0123456789") == std::string_view::npos; };
    // A lone "." has no digits on either side, and the digit test accepts an empty part, so the
    // sizes are checked first.
    if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction)) return false;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy. The
    // digit checks above matter because strtod alone would also take "1e3", "0x10", "inf" or
    // leading spaces.
    out = std::strtod(std::string(text).c_str(), nullptr);
    return out >= 0.0 && out <= LaunchOptions::kMaxAfterSeconds;
}

// Splits at the first lowercase x, so "540x960" gives 540 and 960, while "540x960x2" fails on
// "960x2". Both sides must lie within kMinSide and kMaxSide, ends included.
bool ParseSize(std::string_view text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w >= LaunchOptions::kMinSide &&
           h >= LaunchOptions::kMinSide && w <= LaunchOptions::kMaxSide && h <= LaunchOptions::kMaxSide;
}

} // namespace

// The limits in this text and in the messages below are written out by hand, so a change to the
// constants in LaunchOptions has to be repeated here. The string is a literal: the caller must not
// free it.
const char* LaunchUsage() {
    return "usage: sawdust [--data-dir DIR] [--size WxH] [--level PATH | --level-code CODE | --daily YYYY-MM-DD]\n"
           "              [--moves UDLRZY...] [--remote-config ADDRESS] [--safe-area T,R,B,L] [--scale PCT]\n"
           "              [--no-analytics] [--lang en|de]\n"
           "       sawdust --screenshot FILE.png [--after SECONDS] [--level PATH] [--moves UDLRZY...]\n"
           "       sawdust --script \"STEP; STEP; ...\" [--screenshot FILE.png [--after SECONDS]]\n"
           "       sawdust --bench-frames N [--check-redraw] [--level PATH] [--moves UDLRZY... | --script \"STEP; ...\"]\n"
           "       sawdust --headless ...\n"
           "       sawdust --export-progress | --import-progress CODE [--data-dir DIR]\n"
           "       sawdust --version | --help\n"
           "  --data-dir DIR      where progress and settings are kept\n"
           "  --level PATH        play this level file (progress is left alone)\n"
           "  --level-code CODE   play the level of this code as your own (proven first; a code that\n"
           "                      cannot be read or won exits with 2)\n"
           "  --daily YYYY-MM-DD  play the level generated for that day (UTC; progress is left alone)\n"
           "  --screens DIR       read the screen templates from DIR\n"
           "  --lang en|de        show the game in English or German for this run (else the setting, else\n"
           "                      the system's language)\n"
           "  --moves UDLRZY      play these commands, one each time the board is at rest (Z undoes, Y redoes)\n"
           "  --screenshot FILE   write a PNG of the window after SECONDS of simulated time (1; at most\n"
           "                      3600), then exit\n"
           "  --script STEPS      drive the app: tap SCREEN/FIELD, tap list N, scroll list N, tap X,Y (window points\n"
           "                      from the top-left), swipe left|right|up|down, key NAME, moves UDLRZY,\n"
           "                      wait SECONDS, separated by ';'. With --screenshot, --after counts\n"
           "                      from the script's end (0 unless given)\n"
           "  --bench-frames N    time N frames (1 to 100000) without vsync and print the figures as JSON\n"
           "                      (after a script's end, if one is given)\n"
           "  --check-redraw      with --bench-frames: compare every frame drawn, the script's too, with the\n"
           "                      same frame repainted whole (redraw_differs counts the pixels over all)\n"
           "  --size WxH          window size in points (540x960; each side 64 to 8192)\n"
           "  --safe-area T,R,B,L keep bands of these widths (points) along the top, right, bottom and left\n"
           "                      edges free of the game, as a phone's notch and home indicator need\n"
           "  --scale PCT         draw the controls and texts at 100, 125 or 150 percent for this run\n"
           "                      (the accessibility page's Text size, which stays as stored)\n"
           "  --remote-config ADDRESS  read the pacing values from this JSON document: a PATH, file:PATH,\n"
           "                      https://HOST/PATH or http://HOST/PATH (else DIR/remote_config.json's\n"
           "                      \"address\", if any)\n"
           "  --no-analytics      keep no event log (DIR/events.jsonl, one JSON object a line)\n"
           "Only one copy of the game runs on a data folder at a time.\n";
}

// Skips argv[0]. The first pass compares every argument, even one that stands as another option's
// value, and wins over all else: "--bogus --headless" is headless, not an error.
ParsedLaunch ParseLaunchOptions(int argc, char** argv) {
    ParsedLaunch result;
    for (int i = 1; i < argc; ++i) {
        // Moving progress in or out opens no window either.
        if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "--export-progress") == 0 ||
            std::strcmp(argv[i], "--import-progress") == 0) {
            result.headless = true;
            return result;
        }
    }

    LaunchOptions options;
    bool afterGiven = false;
    // Sets the message and returns a copy of the result with its options still empty. Anything
    // else the result should say, such as showUsage, has to be set before the call.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Ends the parsing here, so what follows is not checked, but what came before was:
            // "--help --bogus" shows help, "--bogus --help" is an error.
            result.help = true;
            return result;
        }
        if (arg == "--version") {
            result.version = true;
            return result;
        }
        if (arg == "--no-analytics") {
            options.analytics = false;
            continue;
        }
        if (arg == "--check-redraw") {
            options.checkRedraw = true;
            continue;
        }
        // An option with a value has to be named both here and in the chain below. Missing here,
        // it is refused as unknown; missing there, its value is swallowed without effect.
        const bool takesValue = arg == "--data-dir" || arg == "--screenshot" || arg == "--after" ||
                                arg == "--level" || arg == "--level-code" || arg == "--moves" || arg == "--bench-frames" ||
                                arg == "--size" || arg == "--script" || arg == "--screens" ||
                                arg == "--remote-config" || arg == "--safe-area" || arg == "--scale" || arg == "--daily" ||
                                arg == "--lang";
        if (!takesValue) return fail("unknown option " + Quoted(arg));
        if (i + 1 >= argc) return fail(arg + " needs a value");
        // The next argument is the value whatever it looks like: "--data-dir --size" names a
        // folder called --size. A repeated option overwrites the earlier value, so the last one
        // counts.
        const std::string value = argv[++i];
        // An empty folder or file name would quietly mean the default one (a shell variable
        // that was never set, say). No moves at all is a fine script, though.
        if (value.empty() && arg != "--moves") return fail(arg + " needs a value, not an empty one");
        if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--screenshot") {
            options.screenshotPath = value;
        } else if (arg == "--after") {
            if (!ParseSeconds(value, options.screenshotAfter))
                return fail("--after wants seconds from 0 to 3600 (like 2 or 0.5), not " + Quoted(value));
            afterGiven = true;
        } else if (arg == "--lang") {
            if (!IsKnownLanguage(value)) return fail("--lang: no language " + Quoted(value) + " (en or de)");
            options.language = value;
        } else if (arg == "--screens") {
            options.screensDir = value;
        } else if (arg == "--level") {
            options.levelPath = value;
        } else if (arg == "--level-code") {
            options.levelCode = value;
        } else if (arg == "--daily") {
            std::string why;
            if (!sawdust::solver::ParseDate(value, &why)) return fail("--daily: " + Quoted(value) + ": " + why);
            options.dailyDate = value;
        } else if (arg == "--moves") {
            const size_t bad = value.find_first_not_of("UDLRZY");
            if (bad != std::string::npos) {
                // Takes the whole UTF-8 character at the bad position, as a single byte of a
                // longer one would garble the message.
                const std::string letter = value.substr(bad, engine::Utf8Length(value, bad));
                return fail("--moves takes the letters U, D, L, R, Z and Y, not " + Quoted(letter) + " in " + Quoted(value));
            }
            options.moves = value;
        } else if (arg == "--script") {
            // Parsed only to refuse a bad script early; the steps are dropped and the text itself
            // is stored.
            const ParsedScript parsed = ParseScript(value);
            if (!parsed.error.empty()) return fail("--script: " + parsed.error);
            options.script = value;
        } else if (arg == "--bench-frames") {
            // The lower bound of 1 also keeps 0 free to mean that no benchmark was asked for,
            // which is what Benchmarks() tests.
            if (!ParseInt(value, options.benchFrames) || options.benchFrames < 1 ||
                options.benchFrames > LaunchOptions::kMaxBenchFrames)
                return fail("--bench-frames wants a count from 1 to 100000, not " + Quoted(value));
        } else if (arg == "--remote-config") {
            std::string why;
            if (!platform::ParseRemoteAddress(value, &why)) return fail("--remote-config: " + why);
            options.remoteConfig = value;
        } else if (arg == "--safe-area") {
            std::string why;
            const std::optional<engine::Insets> insets = ParseSafeArea(value, why);
            if (!insets) return fail("--safe-area " + why);
            options.safeArea = *insets;
        } else if (arg == "--scale") {
            std::string why;
            const std::optional<int32_t> size = ParseTextSize(value, why);
            if (!size) return fail("--scale " + why);
            options.textSize = *size;
        } else if (arg == "--size") {
            if (!ParseSize(value, options.windowWidth, options.windowHeight))
                return fail("--size wants WIDTHxHEIGHT, each from 64 to 8192, not " + Quoted(value));
        }
    }
    // With these three checks at most one of the level file, the level code and the daily level is
    // set. They come before the decoding, so a bad code given together with --daily is reported as
    // a mix, not as a bad code.
    if (!options.levelCode.empty() && !options.dailyDate.empty()) return fail("--level-code and --daily do not mix: one level at a time");
    if (!options.levelPath.empty() && !options.dailyDate.empty()) return fail("--level and --daily do not mix: one level at a time");
    if (!options.levelPath.empty() && !options.levelCode.empty()) return fail("--level and --level-code do not mix");
    if (!options.levelCode.empty()) {
        // Read and proven here, so a bad code is refused before any window opens.
        LevelLoad code = DecodeLevelCode(options.levelCode);
        if (!code) {
            // The command line itself was well formed and only the code is at fault, so the usage
            // text would not help.
            result.showUsage = false;
            return fail(code.error);
        }
        options.codeLevel = std::move(*code.level);
    }
    // Needs the flag, because screenshotAfter is 1.0 by default and its value cannot tell whether
    // --after was given.
    if (options.screenshotPath.empty() && afterGiven) return fail("--after goes with --screenshot");
    if (options.TakesScreenshot() && options.Benchmarks()) return fail("--screenshot and --bench-frames do not mix");
    // This and the other pair checks run after the loop so that the order of the options does not
    // matter: --check-redraw may stand before --bench-frames.
    if (options.checkRedraw && !options.Benchmarks()) return fail("--check-redraw goes with --bench-frames");
    if (!options.script.empty() && !options.moves.empty())
        return fail("--script and --moves do not mix (a script plays moves with a step: moves UDLRZY)");
    // With a script the screenshot waits for its end; --after is the time after that.
    if (!options.script.empty() && !afterGiven) options.screenshotAfter = 0.0;
    // The only place where options are set, so a caller can take their presence as proof that
    // every check above passed.
    result.options = options;
    return result;
}

} // namespace sawdust
