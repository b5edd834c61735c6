/*
 * Checks that a player folder has one holder at a time, and that the game can still run when the
 * default folder cannot be written. Most tests open a folder, store a value, let the holder go and
 * open it again to see both the lock freed and the value kept. One test takes the bare lock in a
 * second process. The read-only test mounts its own small disk in a child process and goes from a
 * writable folder to a read-only one to none at all.
 */
#include "platform/store/PlayerFolder.h"

#include "StoreTestSupport.h"

#include <functional>
#include <optional>

using engine::Log;
using platform::FolderLock;
using platform::PlayerFolder;
using namespace storetest;

namespace {

// Open gets a real string for the error even when the caller does not want the text.
std::unique_ptr<PlayerFolder> Open(const std::string& named, std::string* error = nullptr) {
    std::string ignored;
    return PlayerFolder::Open(named, error ? error : &ignored);
}

// Names and bytes of every file in the folder.
std::string Listing(const std::string& dir) {
    // The order of a directory listing is unspecified, so the entries are sorted before two
    // listings are compared. File contents are included, so a changed byte shows as well as a new
    // file.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string() + ":" + ReadFile(entry.path()));
    std::sort(files.begin(), files.end());
    std::string all;
    for (const std::string& f : files) all += f + "\n";
    return all;
}

TEST(PlayerFolder, ASecondOpenIsRefusedWithoutTouchingTheFolder) {
    for (const bool used : {false, true}) {
        SCOPED_TRACE(used ? "a used folder" : "a new folder");
        TempDir tmp;
        const std::string dir = tmp / "data";
        if (used) {
            // This holder ends with the block and frees the lock, otherwise the open below would
            // be refused.
            auto first = Open(dir);
            ASSERT_TRUE(first);
            first->Prefs().SetString("Apple", "0101");
        }
        auto holder = Open(dir);
        ASSERT_TRUE(holder);
        const std::string before = Listing(dir);

        std::string error;
        // The second open comes from the same process, so a lock that belongs to the process as a
        // whole would not stop it.
        EXPECT_FALSE(Open(dir, &error));
        EXPECT_EQ(error, "another copy of the game is using '" + dir + "'");
        EXPECT_EQ(Listing(dir), before);
        EXPECT_TRUE(AsideFiles(dir).empty());

        holder->Prefs().SetString("Apple", "1101");
        holder.reset();
        // Gone with its holder: the lock file stays, as after a crash, and binds no one.
        ASSERT_TRUE(fs::exists(fs::path(dir) / FolderLock::kFileName));
        auto next = Open(dir, &error);
        ASSERT_TRUE(next) << error;
        EXPECT_EQ(next->Prefs().GetString("Apple"), "1101");
    }
}

TEST(PlayerFolder, ALockDiesWithItsProcess) {
    TempDir tmp;
    int fds[2];
    // The pipe tells the parent when the child has tried for the lock. Without it the parent could
    // get there first and find the folder free.
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        FolderLock lock;
        const char held = lock.Take(tmp.Path(), nullptr) == FolderLock::Result::Held ? 'y' : 'n';
        (void)!write(fds[1], &held, 1);
        pause(); // until killed, holding the lock
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(fds[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    FolderLock mine;
    EXPECT_EQ(mine.Take(tmp.Path(), nullptr), FolderLock::Result::Busy);
    // SIGKILL leaves the child no chance to run a destructor, so it is the system that must free
    // the lock. The wait matters, since kill can return before the process is gone.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    // The same object is used again, so a Take that ended in Busy must leave it fit for another
    // try.
    EXPECT_EQ(mine.Take(tmp.Path(), nullptr), FolderLock::Result::Held);
}

// Whatever stands where the lock file goes, a second copy is still kept out: the folder itself
// is locked then, as on a read-only disk, and nothing is played unlocked.
TEST(PlayerFolder, ALockFileThatCannotBeOpenedStillKeepsASecondCopyOut) {
    // The loop is a link to its own name. The last link leads to a file that exists and could be
    // opened, yet the lock must not depend on a file reached through a link. Relative targets
    // resolve from the folder that holds the link.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"a directory", [](const std::string& lock) { fs::create_directory(lock); }},
        {"a symbolic link loop", [](const std::string& lock) { fs::create_symlink(FolderLock::kFileName, lock); }},
        {"a symbolic link to a file", [](const std::string& lock) { fs::create_symlink("elsewhere", lock); }},
    };
    for (const auto& [name, block] : cases) {
        SCOPED_TRACE(name);
        TempDir tmp;
        const std::string dir = tmp / "data";
        ASSERT_TRUE(fs::create_directory(dir));
        WriteFile(tmp / "data/elsewhere", "");
        block((fs::path(dir) / FolderLock::kFileName).string());

        std::string error;
        auto holder = Open(dir, &error);
        ASSERT_TRUE(holder) << error;
        holder->Prefs().SetString("Apple", "10");
        // Both copies meet the same obstacle and must end up at the same substitute lock, or each
        // would believe it was alone.
        EXPECT_FALSE(Open(dir, &error));
        EXPECT_EQ(error, "another copy of the game is using '" + dir + "'");
        holder.reset();

        auto next = Open(dir, &error);
        ASSERT_TRUE(next) << error;
        EXPECT_EQ(next->Prefs().GetString("Apple"), "10");
    }
}

// A folder named on the command line must be usable. The default one may be read-only: the
// game then plays from what was saved there, and still runs only once on it.
TEST(PlayerFolder, ReadOnlyFolders) {
    TempDir tmp;
    EXPECT_CHILD_PASSES(RunInChild([&] {
        MountTmpfs(tmp.Path(), "size=1m");
        const std::string named = tmp / "data";
        setenv("XDG_DATA_HOME", (tmp / "xdg").c_str(), 1);
        // The empty name stands for the default folder. Each round closes its folder at the end,
        // which the remount below needs: a disk with a file open for writing cannot be made
        // read-only.
        for (const std::string& dir : {named, std::string()}) {
            auto folder = Open(dir);
            ASSERT_TRUE(folder);
            folder->Prefs().SetString("Apple", "01");
        }
        Remount(tmp.Path(), true);

        std::string error;
        EXPECT_FALSE(Open(named, &error));
        EXPECT_EQ(error, "--data-dir: cannot write to '" + named + "': Read-only file system");
        EXPECT_FALSE(Open(tmp / "missing", &error));
        EXPECT_NE(error.find("--data-dir: cannot create directory " + (tmp / "missing")), std::string::npos) << error;

        Log::Clear();
        auto folder = Open("", &error);
        ASSERT_TRUE(folder) << error;
        EXPECT_EQ(folder->Path(), tmp / "xdg/sawdust");
        EXPECT_EQ(folder->Prefs().GetString("Apple"), "01");
        // Either wording will do, but there must be one line in all, not one from each.
        EXPECT_EQ(Logged("is read-only") + Logged("cannot open"), 1);
        // The read-only folder is still held by the open above, so the lock works without writing
        // anything.
        EXPECT_FALSE(Open("", &error));
        EXPECT_EQ(error, "another copy of the game is using '" + (tmp / "xdg/sawdust") + "'");
        folder.reset();

        // No default folder and no way to make one: the game runs from memory.
        setenv("XDG_DATA_HOME", (tmp / "none").c_str(), 1);
        Log::Clear();
        folder = Open("", &error);
        ASSERT_TRUE(folder) << error;
        EXPECT_EQ(Logged("progress is kept in memory and lost at exit"), 1);
        EXPECT_TRUE(folder->Close()) << "nothing was changed, so nothing is lost";
        folder = Open("", &error);
        ASSERT_TRUE(folder) << error;
        folder->Prefs().SetString("Apple", "1");
        // The change existed only in memory, so Close has to report the loss, unlike the unchanged
        // run before it.
        EXPECT_FALSE(folder->Close());
        EXPECT_EQ(Logged("data: 1 changes of this run are lost"), 1);
    }));
}

} // namespace
