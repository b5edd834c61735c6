// The window in the background: the game's mix, written to a file by SDL's disk audio driver,
// goes silent while another window has the keyboard focus and fades back in when the game's
// window gets it again. The focus is moved through X itself, as a window manager would, on a
// display of the test's own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The disk driver's format, as the game opens its audio: 44100 Hz, 16-bit, stereo.
constexpr double kFramesPerSecond = 44100.0;
constexpr size_t kBytesPerFrame = 4;

// The window of the process `pid` on the display, by the _NET_WM_PID that SDL sets, or 0.
Window WindowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                    found = children[i];
                }
            }
            XFree(data);
        }
    }
    if (children) XFree(children);
    return found;
}

// The mix so far, as the loudness (RMS of both channels) of each 50 ms.
struct Mix {
    std::vector<double> loudness;
    static constexpr double kStep = 0.05;

    static Mix Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Mix mix;
        const size_t frames = bytes.size() / kBytesPerFrame;
        const size_t per = static_cast<size_t>(kFramesPerSecond * kStep);
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
        for (size_t start = 0; start + per <= frames; start += per) {
            double sum = 0.0;
            for (size_t i = start * 2; i < (start + per) * 2; ++i) sum += static_cast<double>(samples[i]) * samples[i];
            mix.loudness.push_back(std::sqrt(sum / static_cast<double>(per * 2)));
        }
        return mix;
    }
    // Mean loudness from `from` to `to` seconds into the file.
    double Mean(double from, double to) const {
        double sum = 0.0;
        int n = 0;
        for (size_t i = static_cast<size_t>(std::max(0.0, from) / kStep); i < loudness.size() && i * kStep < to; ++i, ++n) {
            sum += loudness[i];
        }
        return n ? sum / n : -1.0;
    }
    double Max(double from, double to) const {
        double top = -1.0;
        for (size_t i = static_cast<size_t>(std::max(0.0, from) / kStep); i < loudness.size() && i * kStep < to; ++i) {
            top = std::max(top, loudness[i]);
        }
        return top;
    }
};

double SecondsWritten(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0.0 : static_cast<double>(size / kBytesPerFrame) / kFramesPerSecond;
}

// Waits (up to a minute) until the game has mixed `seconds` of sound.
bool WaitForMix(const std::string& path, double seconds) {
    for (int i = 0; i < 1200; ++i) {
        if (SecondsWritten(path) >= seconds) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run the window tests under xvfb-run";
        m_Dir = fs::temp_directory_path() / ("sawdust_focus_" + std::to_string(getpid()));
        fs::create_directories(m_Dir);
        // A display of its own: other tests' windows, starting beside this one, would take the
        // focus on a shared one.
        m_DisplayName = StartServer();
        if (m_DisplayName.empty()) GTEST_SKIP() << "Xvfb could not be started for a display of this test's own";
        // A window that goes away between two calls is no reason to end the test run.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_Display = XOpenDisplay(m_DisplayName.c_str());
        if (!m_Display) GTEST_SKIP() << "the X display " << m_DisplayName << " cannot be opened";
    }
    void TearDown() override {
        // The game, our connection, then the display they were on.
        Stop(m_Pid);
        if (m_Display) XCloseDisplay(m_Display);
        Stop(m_Server);
        std::error_code ignored;
        if (!m_Dir.empty()) fs::remove_all(m_Dir, ignored);
    }

    static void Stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    // Starts Xvfb on a free display number, which it reports through a pipe; ":N", or empty.
    std::string StartServer() {
        int fds[2];
        if (pipe(fds) != 0) return {};
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x1080x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, fds[1], 3);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_Server, "Xvfb", &files, nullptr, argv.data(), environ) != 0) m_Server = -1;
        posix_spawn_file_actions_destroy(&files);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (m_Server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }

    // Starts the window program with its mix going to `mixFile`.
    void Start(const std::string& mixFile) {
        const std::string program = (fs::path(SAWDUST_BINARY).parent_path() / "sawdust-window").string();
        std::vector<std::string> args = {program, "--data-dir", (m_Dir / "data").string(), "--size", "270x480"};
        std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mixFile,
                                        "XDG_CACHE_HOME=" + (m_Dir / "cache").string(), "DISPLAY=" + m_DisplayName};
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) envp.push_back(*e);
        }
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string log = (m_Dir / "game.log").string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawn(&m_Pid, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }

    std::string Log() const {
        std::ifstream in(m_Dir / "game.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void Focus(Window window) {
        XSetInputFocus(m_Display, window, RevertToParent, CurrentTime);
        XSync(m_Display, False);
    }

    Display* m_Display = nullptr;
    std::string m_DisplayName;
    fs::path m_Dir;
    pid_t m_Pid = -1;
    pid_t m_Server = -1;
};

TEST_F(FocusTest, TheMixIsSilentWhileAnotherWindowHasTheFocusAndFadesBackInAfter) {
    const std::string mixFile = (m_Dir / "mix.raw").string();
    Start(mixFile);
    ASSERT_GT(m_Pid, 0);
    // The music fades in over its first 3 s; by 5 s it plays at its volume.
    ASSERT_TRUE(WaitForMix(mixFile, 5.0)) << Log();
    Window game = 0;
    for (int i = 0; i < 200 && !game; ++i, std::this_thread::sleep_for(50ms)) game = WindowOf(m_Display, m_Pid);
    ASSERT_NE(game, 0u) << "no window of the game on the display\n" << Log();

    // Another window, as a player's other program would be.
    const Window other = XCreateSimpleWindow(m_Display, DefaultRootWindow(m_Display), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(m_Display, other);
    XSync(m_Display, False);
    Focus(game);
    ASSERT_TRUE(WaitForMix(mixFile, SecondsWritten(mixFile) + 1.0));

    const double away = SecondsWritten(mixFile);
    Focus(other);
    ASSERT_TRUE(WaitForMix(mixFile, away + 2.0));
    const double back = SecondsWritten(mixFile);
    Focus(game);
    ASSERT_TRUE(WaitForMix(mixFile, back + 4.6)) << Log();
    XDestroyWindow(m_Display, other);
    XSync(m_Display, False);

    const Mix mix = Mix::Read(mixFile);
    // Playing before, at the same level as just after the fade has ended.
    const double before = mix.Mean(away - 1.5, away - 0.25);
    EXPECT_GT(before, 20.0) << "the music was not heard before the focus went";
    // Nothing at all while away, a moment for the next frame and the device's buffer aside.
    EXPECT_EQ(mix.Max(away + 0.3, back - 0.1), 0.0) << "sound while another window had the focus";
    // Back: it rises from silence over the 3 s fade to where it was (over spans of a few beats,
    // as the music has its own loud and quiet moments).
    const double start = mix.Mean(back, back + 0.75);
    const double end = mix.Mean(back + 3.25, back + 4.5);
    EXPECT_GT(end, 20.0) << "the music did not come back";
    EXPECT_LT(start, end * 0.5) << "the music came back at once instead of fading in (" << start << " then " << end << ")";
}

} // namespace
