/*
 * Runs the game from the command line without a window and prints the outcome on stdout, with
 * problems on stderr. RunHeadless parses the options, rejects combinations that make no sense, and
 * then takes one of two ways: RunScript drives the whole app through ScriptedApp, while a single
 * level from a file, a code or a date goes through a GameReplay and Play. Exit code 2 stands for
 * input that is refused and 1 for a run that could not be completed. When a player folder is open,
 * the app or replay must be destroyed before ExitStatus is asked for the final code.
 */
#include "platform/headless/Headless.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "board/DailyLevel.h"
#include "board/LevelCode.h"
#include "board/LevelData.h"
#include "engine/Log.h"
#include "platform/headless/AppRun.h"
#include "platform/headless/NextMove.h"
#include "platform/headless/ProgressTool.h"
#include "platform/headless/Replay.h"
#include "platform/remote/RemoteAddress.h"
#include "platform/store/AssetDir.h"
#include "platform/store/EventLog.h"
#include "platform/store/PlayerFolder.h"
#include "platform/store/SystemClock.h"
#include "services/RemoteConfigManager.h"
#include "services/Services.h"
#include "infra/Strings.h"
#include "ui/SafeArea.h"
#include "ui/TextSize.h"
#include "platform/store/LevelFiles.h"
#include "solver/Date.h"
#include "solver/Generator.h"

namespace sawdust {

namespace {

using engine::Quoted;

// Goes to stdout for --help and to stderr after each message from Fail. An option added to the
// parser in RunHeadless needs its line here as well.
constexpr const char* kUsage =
    "usage: sawdust --headless --level PATH [--moves STRING] [--next [--next-limit STATES]] [--data-dir DIR]\n"
    "       sawdust --headless --level-code CODE [--moves STRING] [--next [--next-limit STATES]]\n"
    "       sawdust --headless --daily YYYY-MM-DD [--moves STRING] [--next [--next-limit STATES]]\n"
    "       sawdust --headless --script \"STEP; STEP; ...\" [--data-dir DIR] [--size WxH] [--remote-config ADDRESS]\n"
    "              [--screens DIR] [--safe-area T,R,B,L] [--scale PCT] [--no-analytics] [--lang en|de]\n"
    "  plays the level in simulated time, one command of STRING (U, D, L, R; Z undoes, Y redoes) each time\n"
    "  the board is at rest, and prints the outcome as one JSON line. With --data-dir the level\n"
    "  is played in its place in the level pack (its hard and Level fields) as the player's own,\n"
    "  and a win marks it in DIR; only one copy of the game runs on a data folder at a time.\n"
    "  With --script the whole app runs from its home screen, driven by the steps (tap\n"
    "  SCREEN/FIELD, tap list N, tap X,Y, swipe left|right|up|down, key NAME, moves STRING,\n"
    "  wait SECONDS) on a simulated screen of WxH points (1080x1920); the line also names the\n"
    "  screens shown, the current level of each list and, in \"layout\", the window, the play\n"
    "  area, the worm, the wood, the banner and every shown control as [x, y, w, h] in points\n"
    "  from the top-left. --remote-config (a PATH, file:PATH,\n"
    "  https://HOST/PATH or http://HOST/PATH; else DIR/remote_config.json's \"address\") reads the pacing\n"
    "  values from a JSON document, and its progress goes to stderr. With --data-dir the game's\n"
    "  events go to DIR/events.jsonl, one JSON object a line, unless --no-analytics is given.\n"
    "  --screens DIR reads the screen templates from DIR; one that cannot be used exits with 2.\n"
    "  --level-code plays the level of a code, proven first; a code that cannot be read or won exits with 2.\n"
    "  --next adds what the game's \"Show a move\" knows of the position reached: \"next\" (U, D, L, R\n"
    "  or null), \"remaining\" (fewest moves to a win), \"winnable\" and, when not, \"undo\" (fewest\n"
    "  undos back to a position that still wins); a search that reaches its limits exits with 3.\n"
    "  --next-limit STATES (1 to 1000000000) gives up once the search has found more states than that\n"
    "  (the game's own bound, about 6 million, unless given).\n"
    "  --safe-area T,R,B,L keeps the bands of those widths (points) along the top, right, bottom\n"
    "  and left edges free of every control and of the board, as a phone's notch and home\n"
    "  indicator need; \"safe\" in the layout is what they leave.\n"
    "  --scale PCT (100, 125 or 150) draws the controls and texts that much larger for the run, as the\n"
    "  accessibility page's Text size does, nothing stored.\n"

    "  --daily plays the level generated for that day (UTC) in place of a level file.\n"
    "  --lang en|de shows the screens and says the announcements in that language (else the setting, else English).\n";

// The refusal of --size in RunScript spells out both bounds in words, so a change here must be
// made there too.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 8192;

// For mistakes in the command line, where the usage helps. It returns the exit code, so callers
// can write "return Fail(...)". Failures that are not about the options print their own line
// without it.
int Fail(const std::string& message) {
    std::fprintf(stderr, "sawdust: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Headless runs are for scripts: the play itself is the JSON line (the game logs "Win" and
// "Collide" as errors of its own), but what the data folder and its store have to say about
// the player's files goes to stderr.
void PrintStoreProblems(const engine::LogEntry& entry) {
    const std::string& m = entry.message;
    // Messages are picked by how they begin, so a logger that changes its prefix falls silent
    // here.
    const bool ours = m.starts_with("Preferences:") || m.starts_with("data:") || m.starts_with("analytics:") ||
                      m.starts_with("ads:");
    if (entry.level == engine::LogLevel::Info || !ours) return;
    std::fprintf(stderr, "sawdust: [%s] %s\n", engine::ToString(entry.level), m.c_str());
}

// Plays the commands one by one and stops at the first that does not settle. stdout gets a result
// only after the game has come to rest; before that the failures go to stderr with exit code 1.
int Play(GameReplay& replay, const std::string& moves, const NextOptions& next) {
    for (char c : moves) {
        if (!replay.Apply(c)) {
            // Names the command by the replay's own count, not by an index into the string.
            std::fprintf(stderr, "sawdust: the game did not come to rest after command %d\n", replay.Commands());
            return 1;
        }
    }
    // The order matters: the board must be at rest before the wait for a result begins, and a
    // failed first wait skips the second.
    if (!replay.WaitForRest() || !replay.WaitForResult()) {
        std::fprintf(stderr, "sawdust: the game did not come to rest\n");
        return 1;
    }
    // With --next, PrintNextMove takes over both the output and the exit code, so the plain result
    // line is not printed as well.
    if (next) return PrintNextMove(replay, next);
    std::printf("%s\n", replay.ResultJson().c_str());
    return 0;
}

// Reads "1080x1920" as 1080 and 1920. Both sides of the x must be there, so "x100" and "100x" are
// refused. The outputs may already be written when the range check fails, so they count only when
// this returns true.
bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    // At most five digits a side keeps the numbers within int, so the stoi calls below cannot
    // overflow.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x - 1 > 5) return false;
    const std::string a = text.substr(0, x), b = text.substr(x + 1);
    // Digits alone: this turns away signs, spaces and a second x, as in "10x20x30", whose right
    // side would be "20x30".
    if (a.find_first_not_of("0123456789") != std::string::npos || b.find_first_not_of("0123456789") != std::string::npos)
        return false;
    w = std::stoi(a);
    h = std::stoi(b);
    return w >= kMinSide && h >= kMinSide && w <= kMaxSide && h <= kMaxSide;
}

// With a remote configuration, its progress lines go to stderr as well.
bool g_ShowRemoteConfig = false;

void PrintHeadlessLog(const engine::LogEntry& entry) {
    // These lines are shown at whatever level they were logged, Info included. The early return
    // keeps one from being printed a second time by the filter below.
    if (g_ShowRemoteConfig && IsRemoteConfigLine(entry.message)) {
        std::fprintf(stderr, "sawdust: [%s] %s\n", engine::ToString(entry.level), entry.message.c_str());
        return;
    }
    PrintStoreProblems(entry);
}

// The texts of the options are checked first, then the level pack, and only then is the player
// folder opened, so a mistyped option never touches the player's data. An empty string means the
// option was not given; for the folder a null pointer does.
int RunScript(const std::string& text, const std::string& size, const std::string* dataDir, const std::string& remote,
              const std::string& screens, const std::string& safeArea, const std::string& scale, bool analytics,
              const std::string& lang) {
    int width = 1080, height = 1920;
    if (!size.empty() && !ParseSize(size, width, height))
        return Fail("--size wants WIDTHxHEIGHT, each from 64 to 8192, not " + Quoted(size));
    // Zero insets stand for no bands at all, so SetSafeArea can be called below without asking
    // whether the option was given.
    engine::Insets insets{};
    if (!safeArea.empty()) {
        std::string why;
        const std::optional<engine::Insets> parsed = ParseSafeArea(safeArea, why);
        if (!parsed) return Fail("--safe-area " + why);
        insets = *parsed;
    }
    // Stays empty without --scale, and then SetTextSize is not called, which leaves the player's
    // own setting in force.
    std::optional<int32_t> textSize;
    if (!scale.empty()) {
        std::string why;
        textSize = ParseTextSize(scale, why);
        if (!textSize) return Fail("--scale " + why);
    }
    ParsedScript parsed = ParseScript(text);
    // A script that cannot be parsed is a fault of the command line; one that names something the
    // app lacks is found later, by Run.
    if (!parsed.error.empty()) return Fail("--script: " + parsed.error);
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    if (!pack.error.empty()) {
        // The options were fine and the installed data is not, hence 1 and no usage text.
        std::fprintf(stderr, "sawdust: the level pack is damaged: %s\n", pack.error.c_str());
        return 1;
    }
    // Declared ahead of the folder, so it is still in place when the folder is destroyed and its
    // last messages are logged.
    const engine::ScopedLogSink sink(PrintHeadlessLog);
    std::unique_ptr<platform::PlayerFolder> folder;
    if (dataDir) {
        std::string error;
        // Null on failure, with the reason in error. Without --data-dir the folder also stays
        // null, and the code below reads that as "no player's own data".
        folder = platform::PlayerFolder::Open(*dataDir, &error);
        if (!folder) {
            std::fprintf(stderr, "sawdust: %s\n", error.c_str());
            return 2;
        }
    }
    std::string warning;
    const std::string address = platform::ChooseRemoteConfigAddress(remote, folder ? folder->Path() : "", &warning);
    // Set before the app is built, since its constructor installs the remote configuration and the
    // first lines may come from there.
    g_ShowRemoteConfig = !address.empty();
    if (!warning.empty()) std::fprintf(stderr, "sawdust: [warning] Remote config: %s\n", warning.c_str());
    // Takes the level lists and the steps by moving them out of the enclosing function, so it can
    // be called just once.
    auto play = [&]() -> int {
        ScriptedApp app(std::move(pack.normal), std::move(pack.hard), folder ? &folder->Prefs() : nullptr, width, height,
                        address, ReadAdConfig(folder ? folder->Path() : std::string()), screens, lang);
        if (!app.StartError().empty()) {
            // A refused start, as in the window: nothing ran.
            std::fprintf(stderr, "sawdust: a screen cannot be built: %s\n", app.StartError().c_str());
            return 2;
        }
        // Applied after the start is known to be good and before the first step, so each tap meets
        // the final layout.
        app.SetSafeArea(insets);
        if (textSize) app.SetTextSize(*textSize);
        // The log lives in the app's world: what is still buffered is written as the world closes.
        if (folder && analytics) platform::EventLog::Create(app.World(), folder->Path());
        // A player's own folder is played on the calendar too (the rate prompt's "later").
        static platform::SystemClock clock;
        // Only the address is handed over. The clock is static, so it outlives the app and the
        // pointer stays valid while the app is torn down.
        if (folder) Services::Install(&clock);
        std::string error;
        // Run's code is passed out as it is: 2 when the script asks for something the app does not
        // have, 1 when the app never got there.
        const int code = app.Run(std::move(parsed.steps), error);
        if (code != 0) {
            std::fprintf(stderr, "sawdust: --script: %s\n", error.c_str());
            return code;
        }
        // Printed after a successful run alone, so a script that reads stdout finds nothing there
        // when the steps failed.
        std::printf("%s\n", app.ResultJson().c_str());
        return 0;
    };
    // The app and its world are gone before the store's last save is judged.
    const int code = play();
    return platform::ExitStatus(folder.get(), code);
}

} // namespace

// Reads the options in one pass and judges their combinations afterwards, so their order on the
// command line makes no difference to those checks. The progress tool has options of its own and
// is asked first, before this parser could refuse them.
int RunHeadless(int argc, char** argv) {
    if (AsksForProgressTool(argc, argv)) return RunProgressTool(argc, argv);
    // An empty string means "not given", which works because the parser refuses empty values.
    // --moves may be empty, so it has a flag of its own.
    std::string level, levelCode, moves, dataDir, script, size, remote, screens, safeArea, scale, daily, lang;
    bool dataDirGiven = false, movesGiven = false, scriptGiven = false, analytics = true, nextLimitGiven = false;
    NextOptions next;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") continue;
        // Acts as soon as it is reached: a wrong option further left is reported first, one
        // further right is never looked at.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("sawdust " SAWDUST_VERSION);
            return 0;
        }
        if (arg == "--next") {
            next.asked = true;
            continue;
        }
        if (arg == "--next-limit") {
            if (i + 1 >= argc) return Fail(arg + " needs a value");
            std::string why;
            // The parser writes straight into next.maxStates, so without the option the default of
            // NextOptions stands.
            if (!ParseNextLimit(argv[++i], next.maxStates, why)) return Fail("--next-limit: " + why);
            // Noted apart from the value, so that the check after the loop can tell a limit that
            // was given from the default.
            nextLimitGiven = true;
            continue;
        }
        if (arg == "--no-analytics") {
            analytics = false;
            continue;
        }
        // Each name in this condition, except --remote-config, which leaves the branch early,
        // needs its own arm in the assignment below. The last arm is dataDir, so a name without
        // one would overwrite the folder's path.
        if (arg == "--level" || arg == "--level-code" || arg == "--moves" || arg == "--data-dir" || arg == "--script" ||
            arg == "--size" || arg == "--remote-config" || arg == "--screens" || arg == "--safe-area" || arg == "--scale" ||
            arg == "--daily" || arg == "--lang") {
            if (i + 1 >= argc) return Fail(arg + " needs a value");
            // The next argument is the value even when it begins with dashes. An option given
            // twice keeps the later value.
            const std::string value = argv[++i];
            // Empty moves are allowed: they play nothing and report the level as it starts.
            if (value.empty() && arg != "--moves") return Fail(arg + " needs a value, not an empty one");
            if (arg == "--data-dir") dataDirGiven = true;
            if (arg == "--moves") movesGiven = true;
            if (arg == "--script") scriptGiven = true;
            if (arg == "--remote-config") {
                std::string why;
                // Parsed here just to refuse a malformed address early; the text itself is kept
                // and handed on to ChooseRemoteConfigAddress.
                if (!platform::ParseRemoteAddress(value, &why)) return Fail("--remote-config: " + why);
                remote = value;
                continue;
            }
            (arg == "--level"        ? level
             : arg == "--level-code" ? levelCode
             : arg == "--daily"      ? daily
             : arg == "--moves"   ? moves
             : arg == "--script"  ? script
             : arg == "--size"    ? size
             : arg == "--screens" ? screens
             : arg == "--safe-area" ? safeArea
             : arg == "--scale"   ? scale
             : arg == "--lang"      ? lang
                                  : dataDir) = value;
            continue;
        }
        return Fail("unknown option " + Quoted(arg) + " for --headless");
    }
    // NextOptions tests as true once --next was seen.
    if (nextLimitGiven && !next) return Fail("--next-limit goes with --next (it bounds that search)");
    if (!lang.empty() && !IsKnownLanguage(lang)) return Fail("--lang: no language " + Quoted(lang) + " (en or de)");
    if (scriptGiven) {
        if (next) return Fail("--next goes with --level (it asks from the position the moves reach)");
        // Asks movesGiven rather than the string, so that --moves with an empty value is refused
        // here too.
        if (!level.empty() || !levelCode.empty() || !daily.empty() || movesGiven)
            return Fail("--script runs the whole app from its home screen: it takes no --level or --moves (use a moves step)");
        return RunScript(script, size, dataDirGiven ? &dataDir : nullptr, remote, screens, safeArea, scale, analytics, lang);
    }
    // From here on a single level is played. Options that belong to --script are refused rather
    // than ignored, so a caller does not believe that they took effect.
    if (!size.empty()) return Fail("--size goes with --script");
    if (!lang.empty()) return Fail("--lang goes with --script (a replay of one level shows no screens)");
    if (!safeArea.empty()) return Fail("--safe-area goes with --script (a replay of one level shows no screens)");
    if (!scale.empty()) return Fail("--scale goes with --script (a replay of one level shows no screens)");
    if (!screens.empty()) return Fail("--screens goes with --script (a replay of one level shows no screens)");
    if (!remote.empty()) return Fail("--remote-config goes with --script (a replay of one level shows no ads)");
    if (!level.empty() && !levelCode.empty()) return Fail("--level and --level-code do not mix");
    // Together with the check above, this leaves at most one source for the level.
    if (!daily.empty() && (!level.empty() || !levelCode.empty()))
        return Fail("--daily does not mix with --level or --level-code: one level at a time");
    if (!levelCode.empty() && dataDirGiven)
        return Fail("--level-code plays a level outside the pack: --data-dir has nothing to mark");
    // Reached with no level at all; past this point exactly one of the three is set.
    if (level.empty() && levelCode.empty() && daily.empty())
        return Fail("--headless needs --level PATH, --level-code CODE, --daily DATE or --script STEPS");
    int position = 0;
    // Steps by whole characters, not bytes. In "UÄD" the Ä takes two bytes, and the message quotes
    // it complete and calls it position 2. The whole string is checked before a level is loaded.
    for (size_t i = 0; i < moves.size(); i += engine::Utf8Length(moves, i)) {
        ++position; // counted in characters, as the player typed them
        if (!GameReplay::IsCommand(moves[i])) {
            return Fail("--moves: " + Quoted(moves.substr(i, engine::Utf8Length(moves, i))) + " at position " +
                        std::to_string(position) + " is not a command (use U, D, L, R, Z to undo or Y to redo)");
        }
    }
    if (!levelCode.empty()) {
        const LevelLoad code = DecodeLevelCode(levelCode);
        if (!code) {
            // The command line was right; the code is not: its fault alone, without the usage.
            std::fprintf(stderr, "sawdust: %s\n", code.error.c_str());
            return 2;
        }
        // Given a level and no store, so the replay has no player's progress to mark.
        GameReplay replay(*code.level);
        return Play(replay, moves, next);
    }
    if (!daily.empty()) {
        std::string why;
        const auto date = sawdust::solver::ParseDate(daily, &why);
        // The reason from ParseDate is put behind the quoted input, so the user sees both what was
        // read and what is wrong with it.
        if (!date) return Fail("--daily: " + Quoted(daily) + ": " + why);
        if (dataDirGiven) return Fail("--daily plays the day's level on its own: it takes no --data-dir");
        // Declared outside the try block, which covers the generating alone; the replay below then
        // runs with its own failures uncaught here.
        LevelConfig config;
        try {
            // The date becomes a day number and the generator works from that, not from the
            // current day.
            config = LevelConfigOf(sawdust::solver::GenerateDaily(sawdust::solver::DayNumber(*date)));
        } catch (const std::exception& e) {
            // The date was valid, so a generator that throws ends with 1 and no usage text.
            std::fprintf(stderr, "sawdust: %s\n", e.what());
            return 1;
        }
        GameReplay replay(config);
        return Play(replay, moves, next);
    }
    const LevelLoad loaded = LoadLevelFile(level);
    // A level file that cannot be used counts as a wrong argument, so the usage follows its
    // message.
    if (!loaded) return Fail(loaded.error);
    if (!dataDirGiven) {
        // Without a data folder the level stands alone, and the pack is not even loaded.
        GameReplay replay(*loaded.level);
        return Play(replay, moves, next);
    }

    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    if (!pack.error.empty()) {
        std::fprintf(stderr, "sawdust: the level pack is damaged: %s\n", pack.error.c_str());
        return 1;
    }
    const LevelData& record = loaded.level->LevelData;
    // A reference into the pack, so the replacement below changes the list that is later moved
    // into the replay.
    std::vector<LevelConfig>& list = record.hard ? pack.hard : pack.normal;
    // The sign is tested before the cast to an unsigned type. In a list of 50 levels, 0 to 49 pass
    // and 50 is refused.
    if (record.Level < 0 || static_cast<size_t>(record.Level) >= list.size()) {
        // An empty list is worded apart, because size() - 1 would wrap round to a huge number.
        const std::string places = list.empty() ? "it has none" : "0 to " + std::to_string(list.size() - 1);
        return Fail(loaded.level->source + ": Level: " + std::to_string(record.Level) + " is not a level of the pack's " +
                    (record.hard ? "hard" : "normal") + " list (" + places + "), so --data-dir cannot mark it");
    }
    // The file's level takes the slot its own fields name, in memory alone: the file's version is
    // what is played, and a win counts for that slot.
    list[static_cast<size_t>(record.Level)] = *loaded.level;

    // First in, last out: what the store logs as it closes still reaches stderr.
    const engine::ScopedLogSink sink(PrintStoreProblems);
    std::string error;
    // Opened after the level and its place have been checked, so a refused level leaves the folder
    // alone.
    const std::unique_ptr<platform::PlayerFolder> folder = platform::PlayerFolder::Open(dataDir, &error);
    if (!folder) {
        std::fprintf(stderr, "sawdust: %s\n", error.c_str());
        return 2;
    }
    // Lives outside the block below, which ends the replay before ExitStatus looks at the folder.
    int code = 0;
    {
        // Borrows the folder's preferences by pointer, so the folder has to outlive the replay.
        GameReplay replay(std::move(pack.normal), std::move(pack.hard), record.hard, record.Level, &folder->Prefs());
        code = Play(replay, moves, next);
    }
    // Takes the play's code together with the folder, so the state of the store can have its say
    // in the final exit status.
    return platform::ExitStatus(folder.get(), code);
}

} // namespace sawdust
