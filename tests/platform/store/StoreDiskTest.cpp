/*
 * Checks that the store keeps serving values from memory while its file system refuses writes, and
 * saves them once writing is possible again. Each test mounts a small tmpfs over its temporary
 * directory inside a forked child, then fills it with a filler file or remounts it read-only. Once
 * the obstacle is lifted, one more write has to save the values that failed before, and a second
 * store confirms this from disk.
 */
#include "platform/store/SqlitePreferenceStore.h"

#include "StoreTestSupport.h"

#include <fcntl.h>

#include <optional>

using engine::Log;
using platform::SqlitePreferenceStore;
using namespace storetest;

// These run in a forked child with a tmpfs of its own, so the test process's mounts stay as
// they were. Root (CAP_SYS_ADMIN) is needed; without it they are skipped.
namespace {

// Takes every free block of the file system holding path.
void FillUp(const std::string& path) {
    // O_APPEND lets later calls extend the same filler, taking back blocks freed since the last
    // one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string chunk(4096, 'f');
    while (write(fd, chunk.data(), chunk.size()) > 0) {}
    // Saved before close, which may overwrite errno; ENOSPC confirms that the loop ended for lack
    // of space and not for another reason.
    const int error = errno;
    close(fd);
    ASSERT_EQ(error, ENOSPC);
}

TEST(SqlitePreferenceStoreDisk, FullDiskKeepsValuesInMemoryUntilThereIsRoom) {
    TempDir tmp;
    EXPECT_CHILD_PASSES(RunInChild([&] {
        // Mounted before anything is created, because the mount hides what the directory held
        // before. The child leaves through _exit, so only the parent's TempDir removes the
        // directory.
        MountTmpfs(tmp.Path(), "size=1m");
        const std::string dir = tmp / "data";
        const std::string filler = tmp / "filler";
        ASSERT_TRUE(fs::create_directory(dir));
        Log::Clear();

        // Full before the first start: nothing can be created.
        FillUp(filler);
        std::optional<SqlitePreferenceStore> store(std::in_place, dir);
        EXPECT_EQ(Logged("cannot open"), 1);
        store->SetInt("FirstOpen", 1);
        EXPECT_EQ(Logged("could not save 'FirstOpen'"), 1);
        fs::remove(filler);
        // This one write must also save FirstOpen, which the reopened store at the end looks for.
        store->SetInt("HintCount", 3);
        ASSERT_TRUE(store->IsSaved());

        // Full while running.
        const std::vector<std::pair<std::string, Value>> writes = {
            {"HintCount", 2}, {"Apple", std::string(20000, '1')}, {"MusicVolume", 0.7f}};
        for (const auto& [key, value] : writes) {
            FillUp(filler); // again: whatever the store freed is taken back
            Set(*store, key, value);
            EXPECT_EQ(Logged("could not save '" + key + "' (database or disk is full)"), 1);
        }
        EXPECT_EQ(Logged("could not save"), 4) << "one line per failed write";
        EXPECT_FALSE(store->IsSaved());
        for (const auto& [key, value] : writes) ExpectStored(*store, key, value);

        fs::remove(filler);
        store->SetInt("Vibration", 0);
        EXPECT_TRUE(store->IsSaved());
        // The log has not been cleared since the start, so this counts the recovery after the
        // first filler was removed plus this one.
        EXPECT_EQ(Logged("saving works again"), 2);
        store.reset();

        SqlitePreferenceStore reopened(dir);
        for (const auto& [key, value] : writes) ExpectStored(reopened, key, value);
        ExpectStored(reopened, "FirstOpen", 1);
        ExpectStored(reopened, "Vibration", 0);
        EXPECT_EQ(QuickCheck(reopened.FilePath()), "ok");
        EXPECT_TRUE(AsideFiles(dir).empty());
    }));
}

// A -wal and -shm stay behind after a crash, as they do when the WAL is kept on close.
void LeaveWalBehind(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    int persist = 1;
    // Normally the last connection to close deletes the -wal file; this flag makes SQLite leave it
    // behind.
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    // sqlite3_open does not read the file yet; the query is what makes SQLite open the WAL and its
    // -shm.
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(fs::exists(path + "-shm"));
}

TEST(SqlitePreferenceStoreDisk, ReadOnlyDirectoryServesStoredValuesAndLogsEachWrite) {
    TempDir tmp;
    EXPECT_CHILD_PASSES(RunInChild([&] {
        MountTmpfs(tmp.Path(), "size=4m");
        for (const bool afterCrash : {false, true}) {
            SCOPED_TRACE(afterCrash ? "after a crash" : "after a clean exit");
            const std::string dir = tmp / (afterCrash ? "crash" : "clean");
            {
                SqlitePreferenceStore store(dir);
                store.SetInt("HintCount", 7);
                store.SetString("Apple", "1");
            }
            if (afterCrash) LeaveWalBehind(dir + "/prefs.db");
            // The kernel refuses a read-only remount while a file is open for writing, so the
            // store that wrote the values has to be gone by now.
            Remount(tmp.Path(), true);
            Log::Clear();
            std::optional<SqlitePreferenceStore> store(std::in_place, dir);
            // Either outcome is accepted, failing to open or opening read-only, but exactly one
            // message may report it.
            EXPECT_EQ(Logged("cannot open") + Logged("is read-only"), 1);
            ExpectStored(*store, "HintCount", 7);
            const std::vector<std::pair<std::string, Value>> writes = {
                {"HintCount", 8}, {"Apple", std::string("1,1")}, {"FirstOpen", 1}};
            for (const auto& [key, value] : writes) {
                Set(*store, key, value);
                EXPECT_EQ(Logged("could not save '" + key + "' ("), 1);
                const std::string& line = Log::Entries().back().message;
                // The reason may be worded by the operating system or by SQLite, so both texts are
                // accepted.
                EXPECT_TRUE(line.find("Read-only file system") != std::string::npos ||
                            line.find("readonly database") != std::string::npos) << line;
            }
            EXPECT_EQ(Logged("could not save"), 3) << "one line per failed write";
            for (const auto& [key, value] : writes) ExpectStored(*store, key, value);

            Remount(tmp.Path(), false);
            store->SetInt("LevelPassed", 2);
            EXPECT_TRUE(store->IsSaved());
            EXPECT_EQ(Logged("saving works again"), 1);
            store.reset();

            SqlitePreferenceStore reopened(dir);
            for (const auto& [key, value] : writes) ExpectStored(reopened, key, value);
            ExpectStored(reopened, "LevelPassed", 2);
        }
    }));
}

} // namespace
