/*
 * Checks where the data folder is placed, how it is made and how a file in it is read. The first
 * test steers the choice through two environment variables, which belong to the whole process, so
 * EnvVar restores them afterwards. The other tests work in a temporary folder and compare the
 * error text as well as the result, because that text names the path that failed.
 */
#include "platform/store/DataDir.h"

#include "StoreTestSupport.h"
#include "support/SpecialFiles.h"

#include <optional>

using namespace storetest;

namespace {

// Sets or clears an environment variable, and puts the old value back at the end.
class EnvVar {
public:
    explicit EnvVar(const char* name) : m_Name(name) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // unset variable stays nullopt, which keeps it apart from one set to an empty string.
        if (const char* old = std::getenv(name)) m_Old = old;
    }
    ~EnvVar() { Set(m_Old ? m_Old->c_str() : nullptr); }
    void Set(const char* value) { value ? setenv(m_Name, value, 1) : unsetenv(m_Name); }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(DataDir, DefaultFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A trailing slash must not be doubled, an empty variable counts as unset, and with neither
    // variable usable the folder falls back to the working directory.
    const Case cases[] = {
        {"/xdg", "/home/p", "/xdg/sawdust"},
        {"/xdg/", "/home/p", "/xdg/sawdust"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/sawdust"}, // relative XDG paths are invalid
        {"", "/home/p", "/home/p/.local/share/sawdust"},
        {nullptr, "/home/p", "/home/p/.local/share/sawdust"},
        {nullptr, "", "./sawdust-data"},
        {nullptr, nullptr, "./sawdust-data"},
    };
    EnvVar xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(platform::DefaultDataDir(), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(DataDir, EnsureDirectoryCreatesParentsAndSaysWhatStopsIt) {
    TempDir tmp;
    std::string error;
    EXPECT_TRUE(platform::EnsureDirectory(tmp / "a/b/c", &error)) << error;
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    EXPECT_TRUE(platform::EnsureDirectory(tmp / "a/b/c", &error)) << "an existing directory is fine";

    WriteFile(tmp / "file", "x");
    // A file in the way, a file used as a parent, and an empty path, whose message has nothing
    // between "directory " and the colon.
    for (const std::string& path : {tmp / "file", tmp / "file/sub", std::string()}) {
        SCOPED_TRACE("'" + path + "'");
        error.clear();
        EXPECT_FALSE(platform::EnsureDirectory(path, &error));
        EXPECT_NE(error.find("cannot create directory " + path + ":"), std::string::npos) << error;
    }
    EXPECT_FALSE(platform::EnsureDirectory(tmp / "file", nullptr));
}

TEST(DataDir, AFileInTheDataFolderIsReadWhenItIsAFileAndRefusedAtOnceWhenItIsNot) {
    TempDir tmp;
    std::string error;
    EXPECT_EQ(platform::ReadDataFile(tmp.Path(), "ads.json", &error), std::nullopt);
    EXPECT_EQ(error, "") << "no file is the usual case";
    WriteFile(tmp / "ads.json", "{}");
    EXPECT_EQ(platform::ReadDataFile(tmp.Path(), "ads.json", &error), "{}");
    for (const specialfiles::Special& s : specialfiles::Kinds()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(specialfiles::Make(tmp / "ads.json", s.kind));
        // Starts with a value, so nullopt below can come only from the call.
        std::optional<std::string> text = "";
        error.clear();
        ASSERT_TRUE(specialfiles::FinishesInTime([&] { text = platform::ReadDataFile(tmp.Path(), "ads.json", &error); },
                                                 tmp / "ads.json"))
            << "blocked on it";
        EXPECT_EQ(text, std::nullopt);
        EXPECT_EQ(error, "cannot read " + (tmp / "ads.json") + ": " + s.says);
    }
}

} // namespace
