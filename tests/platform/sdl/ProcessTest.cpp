// The game as a program: how it starts, refuses to start, and installs. Only one opens a
// window, and it is skipped without a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/LevelData.h"
#include "platform/store/PlayerFolder.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/store/StoreTestSupport.h"
#include "progress/PlayerData.h"
#include "platform/store/LevelFiles.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using storetest::TempDir;

struct Exit {
    int code = -1;
    std::string out, err;
};

// A started copy of a program; its output goes to files beside the test's data.
class Started {
public:
    // `env` is added to this process's environment ("NAME=VALUE" each).
    Started(const std::string& program, const std::vector<std::string>& args, const std::string& outputs,
            std::vector<std::string> env = {})
        : m_Out(outputs + ".out"), m_Err(outputs + ".err") {
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, m_Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, m_Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_Pid, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    // Past `seconds` (when given) the program is killed and its code is -1.
    Exit Wait(double seconds = 0) {
        Exit run;
        int status = 0;
        bool reaped = false;
        if (seconds > 0 && m_Pid > 0) {
            for (int waited = 0;; ++waited) {
                if (waitpid(m_Pid, &status, WNOHANG) != 0) {
                    reaped = true;
                    break;
                }
                if (waited * 0.05 > seconds) {
                    ::kill(m_Pid, SIGKILL);
                    break;
                }
                ::usleep(50000);
            }
        }
        if (m_Pid > 0 && (reaped || waitpid(m_Pid, &status, 0) == m_Pid) && WIFEXITED(status))
            run.code = WEXITSTATUS(status);
        run.out = storetest::ReadFile(m_Out);
        run.err = storetest::ReadFile(m_Err);
        return run;
    }

private:
    std::string m_Out, m_Err;
    pid_t m_Pid = -1;
};

Exit RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputs) {
    return Started(program, args, outputs).Wait();
}

std::string Sibling(const char* name) { return (fs::path(SAWDUST_BINARY).parent_path() / name).string(); }
std::string Tool(const char* name) { return (fs::path(SAWDUST_BUILD_DIR) / "tools/solver" / name).string(); }

// What a run of the program loaded: every shared object the dynamic loader initialised, as it
// reports them itself (LD_DEBUG), so libraries opened later with dlopen count too, and so does
// whatever a program it execs in its place loads (the report keeps the process's id).
struct LoadedRun {
    Exit run;
    std::vector<std::string> libraries;
};

LoadedRun RunAndListLibraries(const std::string& program, const std::vector<std::string>& args, const TempDir& tmp,
                              std::vector<std::string> env = {}) {
    const std::string report = tmp / "ld";
    LoadedRun loaded;
    env.push_back("LD_DEBUG=libs");
    env.push_back("LD_DEBUG_OUTPUT=" + report);
    loaded.run = Started(program, args, tmp / "run", std::move(env)).Wait();
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(report).parent_path())) {
        if (!entry.path().filename().string().starts_with("ld.")) continue;
        std::istringstream lines(storetest::ReadFile(entry.path().string()));
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("calling init: ");
            if (at != std::string::npos) loaded.libraries.push_back(fs::path(line.substr(at + 14)).filename().string());
        }
        fs::remove(entry.path());
    }
    return loaded;
}

// The display stack: SDL and its image, font and sound libraries, the SVG renderer and
// everything under them that talks to a screen.
std::vector<std::string> DisplayLibraries(const std::vector<std::string>& libraries) {
    std::vector<std::string> display;
    for (const std::string& lib : libraries) {
        for (const char* name : {"libSDL2", "librsvg", "libcairo", "libX11", "libxcb", "libwayland", "libGL",
                                 "libEGL", "libgdk", "libgtk", "libpango", "libfreetype", "libfontconfig", "libpulse",
                                 "libasound", "libdbus"}) {
            if (lib.starts_with(name)) display.push_back(lib);
        }
    }
    return display;
}

bool Has(const std::vector<std::string>& libraries, const std::string& prefix) {
    for (const std::string& lib : libraries) {
        if (lib.starts_with(prefix)) return true;
    }
    return false;
}

LevelLists Pack() {
    LevelLists pack = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    EXPECT_TRUE(pack.error.empty()) << pack.error;
    return pack;
}

std::vector<std::string> Win(const LevelConfig& level, const std::string& dataDir) {
    return {"--headless", "--level", level.source, "--moves", level.Solution, "--data-dir", dataDir};
}

// Two copies started at the same moment on one folder: one plays, the other is turned away
// before it touches anything, and no win of the one that played is lost. Each round the two
// win different levels, so a copy writing back what it loaded would drop the other's mark.
TEST(Process, TwoCopiesOnOneFolderNeverLoseProgress) {
    constexpr int kRounds = 30;
    const LevelLists pack = Pack();
    ASSERT_GE(pack.normal.size(), 2u);
    TempDir tmp;
    const std::string used = tmp / "used";
    std::set<size_t> wonInUsed;
    int refused = 0;
    for (int round = 0; round < 2 * kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // First new folders (missing, then made but empty, by turns), then one folder kept.
        const bool fresh = round < kRounds;
        const std::string dir = fresh ? tmp / ("new" + std::to_string(round)) : used;
        if (fresh && round % 2 == 1) fs::create_directory(dir);
        const size_t levels[2] = {(2 * static_cast<size_t>(round)) % pack.normal.size(),
                                  (2 * static_cast<size_t>(round) + 1) % pack.normal.size()};
        Started a(SAWDUST_BINARY, Win(pack.normal[levels[0]], dir), tmp / "a");
        Started b(SAWDUST_BINARY, Win(pack.normal[levels[1]], dir), tmp / "b");
        const Exit runs[2] = {a.Wait(), b.Wait()};

        std::set<size_t> won;
        for (int i = 0; i < 2; ++i) {
            if (runs[i].code == 2) {
                EXPECT_EQ(runs[i].err, "sawdust: another copy of the game is using '" + dir + "'\n");
                EXPECT_TRUE(runs[i].out.empty());
                ++refused;
                continue;
            }
            // Both may run when the first was done before the second began.
            ASSERT_EQ(runs[i].code, 0) << runs[i].err;
            EXPECT_TRUE(runs[i].err.empty()) << runs[i].err;
            ASSERT_NE(runs[i].out.find("\"won\":true"), std::string::npos) << runs[i].out;
            won.insert(levels[i]);
        }
        ASSERT_FALSE(won.empty()) << "both copies were turned away";
        EXPECT_TRUE(storetest::AsideFiles(dir).empty()) << "a sound store was taken for a damaged one";

        if (!fresh) wonInUsed.insert(won.begin(), won.end());
        std::string marks(pack.normal.size(), '0');
        for (size_t level : fresh ? won : wonInUsed) marks[level] = '1';
        EXPECT_EQ(platform::SqlitePreferenceStore(dir).GetString(PrefKey::Apple), marks);
    }
    EXPECT_GT(refused, 0) << "the copies never ran at the same time";
}

// The window program takes the same lock before anything else, so a second window on a
// folder in use stops at once (here before it ever looks for a display).
TEST(Process, TheWindowProgramTurnsAwayFromAFolderInUse) {
    TempDir tmp;
    const std::string dir = tmp / "data";
    fs::create_directory(dir);
    platform::FolderLock other;
    ASSERT_EQ(other.Take(dir, nullptr), platform::FolderLock::Result::Held);
    const Exit run = RunProgram(SAWDUST_BINARY, {"--data-dir", dir}, tmp / "w");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out + run.err, "sawdust: another copy of the game is using '" + dir + "'\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "only the lock file";
}

TEST(Process, TheWindowAndHeadlessRefuseATemplateThatIsNoFileAlikeAndAtOnce) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run the window tests under xvfb-run";
    TempDir tmp;
    const std::string screens = tmp / "screens";
    fs::copy(std::string(SAWDUST_ASSET_DIR) + "/screens", screens);
    const std::string home = screens + "/pfb_Home.json";
    fs::remove(home);
    ASSERT_EQ(::mkfifo(home.c_str(), 0600), 0);
    const std::string line = "sawdust: a screen cannot be built: " + home + ": /: is a FIFO, not a regular file\n";
    const Exit window = Started(SAWDUST_BINARY, {"--screens", screens, "--data-dir", tmp / "data", "--screenshot",
                                                 tmp / "shot.png"}, tmp / "w").Wait(30);
    const Exit headless = Started(SAWDUST_BINARY, {"--headless", "--script", "wait 1", "--screens", screens}, tmp / "h").Wait(30);
    EXPECT_EQ(window.code, 2) << window.err;
    EXPECT_NE(window.err.find(line), std::string::npos) << window.err;
    EXPECT_EQ(headless.code, 2) << headless.err;
    EXPECT_EQ(headless.err, line);
    EXPECT_FALSE(fs::exists(tmp / "shot.png"));
}

TEST(Process, AnUnwritableDataDirIsRefused) {
    TempDir tmp;
    const std::string dir = tmp / "data";
    fs::create_directory(dir);
    EXPECT_CHILD_PASSES(storetest::RunInChild([&] {
        storetest::MountTmpfs(dir, "size=1m,mode=0755");
        storetest::Remount(dir, true);
        const LevelLists pack = Pack();
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--data-dir", dir}, Win(pack.normal[0], dir)}) {
            const Exit run = RunProgram(SAWDUST_BINARY, args, tmp / "w");
            EXPECT_EQ(run.code, 2) << args.front();
            EXPECT_EQ(run.err, "sawdust: --data-dir: cannot write to '" + dir + "': Read-only file system\n");
        }
    }));
}

TEST(Process, VersionAndHelp) {
    TempDir tmp;
    const Exit version = RunProgram(SAWDUST_BINARY, {"--version"}, tmp / "v");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "sawdust " SAWDUST_VERSION "\n");
    for (const char* help : {"--help", "-h"}) {
        const Exit run = RunProgram(SAWDUST_BINARY, {help}, tmp / "h");
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.out.starts_with("usage: sawdust")) << run.out;
        EXPECT_TRUE(run.err.empty());
    }
    const Exit headless = RunProgram(SAWDUST_BINARY, {"--headless", "--help"}, tmp / "hh");
    EXPECT_EQ(headless.code, 0);
    EXPECT_TRUE(headless.out.starts_with("usage: sawdust --headless")) << headless.out;
    const Exit headlessVersion = RunProgram(SAWDUST_BINARY, {"--headless", "--version"}, tmp / "hv");
    EXPECT_EQ(headlessVersion.code, 0);
    EXPECT_EQ(headlessVersion.out, version.out);
}

// Everything but a window runs without the display libraries: the command line, headless
// replays (with and without a data folder), the scripted app, and the level tools.
TEST(Process, RunsWithoutAWindowLoadNoDisplayLibrary) {
    const LevelLists pack = Pack();
    ASSERT_FALSE(pack.normal.empty());
    const LevelConfig& level = pack.normal.front();
    TempDir tmp;
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases = {
        {SAWDUST_BINARY, {"--version"}, 0},
        {SAWDUST_BINARY, {"--help"}, 0},
        {SAWDUST_BINARY, {"--no-such-option"}, 2},
        {SAWDUST_BINARY, {"--size", "1x1"}, 2},
        {SAWDUST_BINARY, {"--headless", "--version"}, 0},
        {SAWDUST_BINARY, {"--headless", "--level", level.source, "--moves", level.Solution}, 0},
        {SAWDUST_BINARY, Win(level, tmp / "data"), 0},
        {SAWDUST_BINARY, {"--headless", "--script", "tap pfb_TutorialPanel/btnWelcomeSkip; tap list 0; wait 1"}, 0},
        {Tool("sawdust-solve"), {level.source}, 0},
        {Tool("sawdust-pack"), {"--help"}, 0},
        {Tool("sawdust-author"), {"--help"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args.front());
        const LoadedRun loaded = RunAndListLibraries(c.program, c.args, tmp);
        EXPECT_EQ(loaded.run.code, c.code) << loaded.run.err;
        // The report is read at all: the C library is always there.
        EXPECT_TRUE(Has(loaded.libraries, "libc.so")) << loaded.libraries.size() << " libraries";
        EXPECT_EQ(DisplayLibraries(loaded.libraries), std::vector<std::string>{});
    }
}

// A window is the window program's: `sawdust` hands the command line to it (which takes the
// data folder's lock before it opens anything), and the same listing shows SDL there.
TEST(Process, AWindowIsOpenedByTheWindowProgramBesideTheGame) {
    TempDir tmp;
    const std::string dir = tmp / "data";
    fs::create_directory(dir);
    platform::FolderLock other;
    ASSERT_EQ(other.Take(dir, nullptr), platform::FolderLock::Result::Held);
    const LoadedRun loaded = RunAndListLibraries(SAWDUST_BINARY, {"--data-dir", dir, "--size", "300x400"}, tmp);
    EXPECT_EQ(loaded.run.code, 2);
    EXPECT_EQ(loaded.run.err, "sawdust: another copy of the game is using '" + dir + "'\n");
    // FreeType is the window program's alone.
    EXPECT_TRUE(Has(loaded.libraries, "libfreetype")) << "the window program never ran";
    // Its SDL2, SDL_image, SDL_ttf and SDL_mixer are linked in, without harfbuzz and the decoders
    // the game never plays: Debian's shared builds of them stay out.
    for (const char* unused : {"libSDL2-2.0", "libSDL2_image", "libSDL2_ttf", "libSDL2_mixer", "libharfbuzz",
                               "libfluidsynth", "libmodplug"}) {
        EXPECT_FALSE(Has(loaded.libraries, unused)) << unused;
    }

    // A copy of the game without its window program says so instead of failing quietly.
    const fs::path alone = fs::path(tmp / "alone") / "sawdust";
    fs::create_directories(alone.parent_path());
    fs::copy_file(SAWDUST_BINARY, alone);
    const Exit run = RunProgram(alone.string(), {"--data-dir", tmp / "data2"}, tmp / "a");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "sawdust: cannot start the window program '" + (alone.parent_path() / "sawdust-window").string() +
                           "': No such file or directory\n");
    EXPECT_FALSE(fs::exists(tmp / "data2"));
    // The window program on its own takes the same command line.
    const Exit version = RunProgram(Sibling("sawdust-window"), {"--version"}, tmp / "v");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "sawdust " SAWDUST_VERSION "\n");
}

// Up to its first frame the window maps X11's libraries and not those of the back ends it does
// not use: its SDL opens each back end when it starts it, so with sound on the disk driver no
// sound server's library, nor Wayland's, nor D-Bus's is loaded at all.
TEST(Process, TheWindowLoadsOnlyTheBackEndsItUses) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run the window tests under xvfb-run";
    TempDir tmp;
    const LoadedRun loaded =
        RunAndListLibraries(Sibling("sawdust-window"), {"--data-dir", tmp / "data", "--size", "270x480", "--bench-frames", "1"},
                            tmp, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (tmp / "sound.raw")});
    const Exit& run = loaded.run;
    const std::vector<std::string>& libraries = loaded.libraries;
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\"first_frame_ms\""), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("audio: disk output"), std::string::npos) << run.err;
    EXPECT_TRUE(Has(libraries, "libX11.so")) << libraries.size() << " libraries";
    for (const char* unused : {"libSDL2", "libpulse", "libasound", "libpipewire", "libsndfile", "libwayland", "libdecor",
                               "libxkbcommon", "libdbus"}) {
        EXPECT_FALSE(Has(libraries, unused)) << unused;
    }
}

// Installed into a prefix of its own, the game runs from there: it plays a level of the
// installed pack, and reads the pack beside itself rather than the source tree's.
TEST(Install, TheInstalledGamePlaysFromItsOwnPrefix) {
    TempDir tmp;
    const fs::path prefix = tmp / "prefix";
    const Exit install = RunProgram(SAWDUST_CMAKE, {"--install", SAWDUST_BUILD_DIR, "--prefix", prefix.string()}, tmp / "i");
    ASSERT_EQ(install.code, 0) << install.out << install.err;
    for (const char* file : {"bin/sawdust", "bin/sawdust-window", "bin/sawdust-solve", "bin/sawdust-pack", "bin/sawdust-author",
                             "share/sawdust/levels/normal/000.json", "share/sawdust/levels/hard/000.json",
                             "share/sawdust/art/worm_head.svg", "share/applications/sawdust.desktop",
                             "share/icons/hicolor/scalable/apps/sawdust.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    const std::string game = (prefix / "bin/sawdust").string();
    const Exit version = RunProgram(game, {"--version"}, tmp / "v");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "sawdust " SAWDUST_VERSION "\n");

    const LevelLoad level = LoadLevelFile((prefix / "share/sawdust/levels/normal/000.json").string());
    ASSERT_TRUE(level) << level.error;
    ASSERT_FALSE(level.level->Solution.empty());
    const Exit played = RunProgram(game, Win(*level.level, tmp / "data"), tmp / "p");
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_NE(played.out.find("\"won\":true"), std::string::npos) << played.out;

    // Spoil the installed copy of the pack only: the installed game notices, the one in the
    // build folder (reading the source tree) does not.
    const fs::path spoiled = prefix / "share/sawdust/levels/hard/000.json";
    std::ofstream(spoiled, std::ios::trunc) << "{";
    const Exit installed = RunProgram(game, Win(*level.level, tmp / "data2"), tmp / "p2");
    EXPECT_EQ(installed.code, 1);
    EXPECT_NE(installed.err.find(spoiled.string()), std::string::npos) << installed.err;
    const Exit built = RunProgram(SAWDUST_BINARY, Win(*level.level, tmp / "data3"), tmp / "p3");
    EXPECT_EQ(built.code, 0) << built.err;

    // The installed game finds its own window program: it starts, and turns away from a
    // folder in use before it opens a window.
    const std::string held = tmp / "held";
    fs::create_directory(held);
    platform::FolderLock other;
    ASSERT_EQ(other.Take(held, nullptr), platform::FolderLock::Result::Held);
    const Exit window = RunProgram(game, {"--data-dir", held}, tmp / "w");
    EXPECT_EQ(window.code, 2);
    EXPECT_EQ(window.err, "sawdust: another copy of the game is using '" + held + "'\n");
}

} // namespace
