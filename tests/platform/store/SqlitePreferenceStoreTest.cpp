/*
 * Checks that preferences survive a reopen with their types, that grouped changes are committed
 * together, and that a bad file never stops the store from working. Most tests write through one
 * store, close it by ending its scope and read through a second one, so that values come from the
 * file and not from memory. Others change the file between the two, through raw SQL or by editing
 * bytes. A damaged or foreign file is expected to be moved aside whole and replaced by a fresh
 * store, while a single bad row is skipped.
 */
#include "platform/store/SqlitePreferenceStore.h"

#include "StoreTestSupport.h"

#include <limits>
#include <optional>
#include <random>

using engine::Log;
using platform::SqlitePreferenceStore;
using namespace storetest;

namespace {

TEST(SqlitePreferenceStore, TypedValuesSurviveReopen) {
    // The values sit where a type could get lost on the way: whole floats, text that looks like a
    // number, the sign of zero. The string with a NUL needs its explicit length of 3, or it would
    // end after "a". An empty key is a valid key.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"IntZero", 0},
        {"IntMin", std::numeric_limits<int32_t>::min()},
        {"IntMax", std::numeric_limits<int32_t>::max()},
        {"FloatWhole", 3.0f}, // must not come back as the integer 3
        {"FloatFraction", 0.1f},
        {"NegativeZero", -0.0f},
        {"Infinity", std::numeric_limits<float>::infinity()},
        {"NaN", std::numeric_limits<float>::quiet_NaN()}, // SQLite turns NaN into NULL
        {"Denormal", std::numeric_limits<float>::denorm_min()},
        {"StringEmpty", std::string()},
        {"StringNumeric", std::string("42")},
        {"StringWithNul", std::string("a\0b", 3)},
        {"StringUtf8", std::string("Grüße 🍎")},
        {"StringLong", std::string(100000, 'x')}, // spills over several pages
        {"", 5},
    };
    TempDir tmp;
    // None of these folders exist yet, so the store has to make the whole chain.
    const std::string dir = tmp / "not/yet/there";
    Log::Clear();
    {
        SqlitePreferenceStore store(dir);
        for (const auto& [key, value] : cases) Set(store, key, value);
        EXPECT_TRUE(store.IsSaved());
    }
    SqlitePreferenceStore store(dir);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE("key '" + key + "'");
        ExpectStored(store, key, value);
    }
    // A key that was never set is not a problem: it reads as the caller's default and logs
    // nothing, which the count below confirms.
    EXPECT_FALSE(store.HasKey("Missing"));
    EXPECT_EQ(store.GetInt("Missing", 3), 3);
    EXPECT_EQ(Problems(), 0);
    EXPECT_EQ(QuickCheck(store.FilePath()), "ok");
}

TEST(SqlitePreferenceStore, OverwritesAndDeletesPersist) {
    TempDir tmp;
    {
        SqlitePreferenceStore store(tmp.Path());
        store.SetInt("Changes", 1);
        // The key changes from number to text, so the old type has to be replaced along with the
        // value.
        store.SetString("Changes", "now text");
        store.SetFloat("Gone", 1.0f);
        store.DeleteKey("Gone");
        store.DeleteKey("NeverSet");
        store.SetInt("Kept", 2);
    }
    {
        SqlitePreferenceStore store(tmp.Path());
        ExpectStored(store, "Changes", std::string("now text"));
        ExpectStored(store, "Kept", 2);
        EXPECT_FALSE(store.HasKey("Gone"));
        // The rows deleted here were loaded from the file, not set in this run, and a value set
        // afterwards must outlive the reset.
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("Kept"));
        store.SetInt("AfterReset", 3);
    }
    SqlitePreferenceStore store(tmp.Path());
    EXPECT_FALSE(store.HasKey("Changes"));
    EXPECT_FALSE(store.HasKey("Kept"));
    ExpectStored(store, "AfterReset", 3);
}

// What another connection finds committed in the file, "key=value,..." in key order.
std::string Committed(const std::string& path) {
    sqlite3* db = nullptr;
    // A separate connection sees committed rows only, so it shows what a crash at this moment
    // would leave behind.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT group_concat(key || '=' || value, ',') FROM (SELECT key, value FROM prefs ORDER BY key)", -1,
                       &stmt, nullptr);
    std::string rows = "cannot read";
    // group_concat without GROUP BY gives one row even for an empty table, holding NULL. An empty
    // table therefore reads as "", while a failed open or query keeps "cannot read".
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // SQLite owns the text and frees it with the statement, so it is copied before the
        // finalize.
        rows = text ? text : "";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A group reaches the file whole when its outermost end comes, and not a row of it before.
TEST(SqlitePreferenceStore, AGroupIsWrittenInOneTransactionAtItsEnd) {
    TempDir tmp;
    SqlitePreferenceStore store(tmp.Path());
    store.SetInt("Before", 1);
    const std::string path = store.FilePath();
    {
        // The group lasts as long as this object. It needs a name, because an unnamed temporary
        // would end on the same line.
        const engine::PreferenceGroup win(store);
        store.SetInt("LevelPassed", 3);
        store.SetString("Apple", "111");
        {
            const engine::PreferenceGroup inner(store);
            // These changes belong to the outer group too: when the inner one ends, the file must
            // still hold only the row from before.
            store.SetString("AppleHard", "0");
            store.DeleteKey("Before");
        }
        EXPECT_EQ(store.GetString("Apple"), "111") << "reads see a change at once";
        EXPECT_EQ(Committed(path), "Before=1") << "the inner end wrote part of the group";
        // Waiting changes count as unsaved, even though nothing has failed.
        EXPECT_FALSE(store.IsSaved());
    }
    EXPECT_TRUE(store.IsSaved());
    EXPECT_EQ(Committed(path), "Apple=111,AppleHard=0,LevelPassed=3");
    {
        const engine::PreferenceGroup reset(store);
        store.DeleteAll();
        store.SetInt("LevelPassed", 0);
        // DeleteAll waits for the end of the group as well. Written at once, it would leave an
        // empty store if the game died before the new values came.
        EXPECT_EQ(Committed(path), "Apple=111,AppleHard=0,LevelPassed=3");
    }
    EXPECT_EQ(Committed(path), "LevelPassed=0");
}

TEST(SqlitePreferenceStore, RowsThatDoNotFitTheirTypeReadAsDefaults) {
    TempDir tmp;
    { SqlitePreferenceStore(tmp.Path()).SetInt("Good", 5); }
    // The middle column is the type tag: 0 for integers, 1 for floats, 2 for strings, and 9
    // matches none of them. 1099511627776 is 2 to the power 40, far beyond 32 bits.
    ASSERT_EQ(Sql(tmp / "prefs.db", "INSERT INTO prefs VALUES ('TextAsInt', 0, 'abc'), ('TooBig', 0, 1099511627776), "
                                    "('TextAsFloat', 1, 'x'), ('BlobAsString', 2, x'00ff'), ('UnknownTag', 9, 1)"),
              "");
    Log::Clear();
    SqlitePreferenceStore store(tmp.Path());
    ExpectStored(store, "Good", 5);
    for (const std::string key : {"TextAsInt", "TooBig", "TextAsFloat", "BlobAsString", "UnknownTag"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key, -7), -7);
        EXPECT_EQ(store.GetString(key, "d"), "d");
        // The row is reported once however often the key is read, three times here.
        EXPECT_EQ(Logged("ignoring '" + key + "'"), 1);
    }
    EXPECT_TRUE(AsideFiles(tmp.Path()).empty()) << "a bad row is no reason to give up the file";
}

// A store file with enough rows to fill several pages, so damage can hit one in the middle.
std::string MakeRealFile(const std::string& dir) {
    SqlitePreferenceStore store(dir);
    // 200 values of 100 bytes are 20000 bytes before keys and overhead, more than four pages of
    // 4096. The store closes on return, so the caller can edit the file freely.
    for (int i = 0; i < 200; ++i) store.SetString("Key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    store.SetInt("HintCount", 9);
    return store.FilePath();
}

TEST(SqlitePreferenceStore, DamagedFileIsMovedAsideAndStoreStartsOver) {
    // SQLite's default page size, used below to find where the second page starts and to cut the
    // file inside a page.
    constexpr size_t kPage = 4096;
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"empty", [](const std::string& p) { WriteFile(p, ""); }},
        {"zero-filled", [](const std::string& p) { WriteFile(p, std::string(fs::file_size(p), '\0')); }},
        {"random bytes",
         [](const std::string& p) {
             std::mt19937 rng(7);
             std::string bytes(fs::file_size(p), '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             WriteFile(p, bytes);
         }},
        {"flipped header byte",
         [](const std::string& p) {
             std::string bytes = ReadFile(p);
             bytes[0] ^= 0x20; // "SQLite format 3" -> "sQLite format 3"
             WriteFile(p, bytes);
         }},
        {"damaged table page", // passes the header, fails quick_check
         [](const std::string& p) {
             std::string bytes = ReadFile(p);
             bytes[kPage] ^= 0xff; // page 2's b-tree page type
             WriteFile(p, bytes);
         }},
        {"keys out of order", // every page sound, so quick_check passes; a lookup misses the row
         [](const std::string& p) {
             std::string bytes = ReadFile(p);
             const size_t at = bytes.find("Key0");
             ASSERT_NE(at, std::string::npos);
             bytes[at + 1] = 'z'; // "Kzy0" sorts after its neighbours
             WriteFile(p, bytes);
         }},
        {"truncated mid-page",
         [](const std::string& p) {
             std::string bytes = ReadFile(p);
             ASSERT_GT(bytes.size(), 4 * kPage);
             // Keeps half of the pages, rounded down, plus half a page. With 10 pages that is 5 *
             // 4096 + 2048 = 22528 bytes.
             bytes.resize(bytes.size() / kPage / 2 * kPage + kPage / 2);
             WriteFile(p, bytes);
         }},
        {"directory in its place",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
             // The file inside proves that the directory was moved with its contents and not
             // replaced by an empty one.
             WriteFile(p + "/inside", "x");
         }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        TempDir tmp;
        const std::string path = MakeRealFile(tmp.Path());
        damage(path);
        WriteFile(path + "-wal", "left over"); // must go aside with its file, untouched
        const bool wasDirectory = fs::is_directory(path);
        // Taken after the damage and before the store opens, so the copy set aside can be compared
        // byte for byte. A directory has no bytes to read.
        const std::string bad = wasDirectory ? std::string() : ReadFile(path);
        Log::Clear();
        {
            SqlitePreferenceStore store(tmp.Path());
            EXPECT_EQ(Logged("is damaged"), 1);
            EXPECT_EQ(Problems(), 1);
            EXPECT_FALSE(store.HasKey("Key0"));
            // The real file held 9, so getting the default 3 shows that nothing of the damaged
            // file was used. The 4 stored next differs from both.
            EXPECT_EQ(store.GetInt("HintCount", 3), 3);
            store.SetInt("HintCount", 4);
            EXPECT_TRUE(store.IsSaved());
        }
        const std::vector<std::string> aside = AsideFiles(tmp.Path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Logged("moved it to " + aside[0]), 1);
        if (wasDirectory) EXPECT_TRUE(fs::exists(aside[0] + "/inside"));
        else EXPECT_TRUE(ReadFile(aside[0]) == bad) << "the damaged file changed on its way aside";
        EXPECT_EQ(ReadFile(aside[0] + "-wal"), "left over");

        Log::Clear();
        SqlitePreferenceStore reopened(tmp.Path());
        EXPECT_EQ(reopened.GetInt("HintCount"), 4);
        EXPECT_EQ(Problems(), 0);
        // The fresh file must be accepted on the next start. A second file set aside would mean
        // that the store rejects what it wrote itself.
        EXPECT_EQ(AsideFiles(tmp.Path()).size(), 1u);
        EXPECT_EQ(QuickCheck(reopened.FilePath()), "ok");
    }
}

// The table is found from the schema SQLite read, not from how its row in sqlite_master looks.
TEST(SqlitePreferenceStore, SavedValuesLoadWhenTheSchemaRowIsOddButSound) {
    TempDir tmp;
    std::string path;
    {
        SqlitePreferenceStore store(tmp.Path());
        store.SetInt("HintCount", 6);
        path = store.FilePath();
    }
    // The type keeps its letters but becomes a BLOB. SQLite never treats a BLOB as equal to text,
    // so a query for type = 'table' would miss the row although the table still works.
    ASSERT_EQ(Sql(path, "PRAGMA writable_schema = ON; "
                        "UPDATE sqlite_master SET type = CAST('table' AS BLOB) WHERE name = 'prefs'"),
              "");
    // Makes sure that the file is odd but not damaged, since a damaged one would rightly be moved
    // aside.
    ASSERT_EQ(QuickCheck(path), "ok");
    Log::Clear();
    {
        SqlitePreferenceStore store(tmp.Path());
        EXPECT_EQ(store.GetInt("HintCount"), 6);
        store.SetInt("HintCount", 5);
        EXPECT_EQ(Problems(), 0);
    }
    SqlitePreferenceStore reopened(tmp.Path());
    EXPECT_EQ(reopened.GetInt("HintCount"), 5);
}

TEST(SqlitePreferenceStore, KeepsValuesInMemoryUntilTheDirectoryCanBeMade) {
    TempDir tmp;
    WriteFile(tmp / "blocker", "a file where a directory should go");
    const std::string dir = tmp / "blocker/data";
    Log::Clear();
    // Held in an optional so that the store can be closed by reset before the file is opened again
    // below.
    std::optional<SqlitePreferenceStore> store(std::in_place, dir);
    EXPECT_EQ(Logged("cannot open"), 1);
    store->SetInt("HintCount", 5);
    store->SetString("Apple", "1,1");
    store->SetInt("HintCount", 4);
    // Three sets make three failures, two of them for HintCount. Each failed write names its key,
    // and the values stay readable from memory.
    EXPECT_EQ(Logged("could not save"), 3) << "one line per failed write";
    EXPECT_EQ(Logged("could not save 'HintCount'"), 2);
    EXPECT_EQ(Logged("could not save 'Apple'"), 1);
    EXPECT_FALSE(store->IsSaved());
    EXPECT_EQ(store->GetInt("HintCount"), 4);
    EXPECT_EQ(store->GetString("Apple"), "1,1");

    fs::remove(tmp / "blocker");
    // The next write tries again to make the folder. When that works, the values held back so far
    // must go to the file along with this one.
    store->SetFloat("MusicVolume", 0.25f);
    EXPECT_TRUE(store->IsSaved());
    EXPECT_EQ(Logged("saving works again"), 1);
    // The successful write adds no failure, so the count stays at the three from before.
    EXPECT_EQ(Logged("could not save"), 3);
    store.reset();

    SqlitePreferenceStore reopened(dir);
    // The last value set while saving failed is the one kept, 4 and not the earlier 5.
    EXPECT_EQ(reopened.GetInt("HintCount"), 4);
    EXPECT_EQ(reopened.GetString("Apple"), "1,1");
    EXPECT_EQ(reopened.GetFloat("MusicVolume"), 0.25f);
}

// A sound SQLite file that is not ours is moved aside whole, never given our table or written
// into, and the log says why in SQLite's own words where SQLite had any.
TEST(SqlitePreferenceStore, AnotherSchemaOrAnotherProgramsFileIsMovedAside) {
    struct Case {
        const char* name;
        const char* sql;
        const char* reason; // SQLite's, or what the file holds
    };
    // In the first case the reason is SQLite's own error for the missing column. In the others the
    // names found are listed alphabetically, so answer comes before notes although notes was
    // created first.
    const Case cases[] = {
        {"our table's name, other columns", "CREATE TABLE prefs(name TEXT, setting BLOB); INSERT INTO prefs VALUES('a', 1)",
         "(no such column: key)"},
        {"another program's tables", "CREATE TABLE contacts(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO contacts VALUES(1, 'x')",
         "(it holds another program's tables: contacts)"},
        {"another program's view and table", "CREATE TABLE notes(t); CREATE VIEW answer AS SELECT 42",
         "(it holds another program's tables: answer, notes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp / SqlitePreferenceStore::kFileName;
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        const std::string theirs = ReadFile(path);
        Log::Clear();
        {
            SqlitePreferenceStore store(tmp.Path());
            EXPECT_EQ(Logged(tmp / SqlitePreferenceStore::kFileName + " is not the game's store " + c.reason), 1);
            // This is SQLite's text for a result without an error. It would look absurd as a
            // reason, so it must not appear when SQLite itself had no complaint.
            EXPECT_EQ(Logged("not an error"), 0);
            EXPECT_EQ(Problems(), 1);
            // The replacement store has to accept and save values in the same run, without a
            // restart.
            store.SetInt("HintCount", 4);
            EXPECT_TRUE(store.IsSaved());
        }
        const std::vector<std::string> aside = AsideFiles(tmp.Path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(aside[0]) == theirs) << "the other file changed on its way aside";
        SqlitePreferenceStore reopened(tmp.Path());
        EXPECT_EQ(reopened.GetInt("HintCount"), 4);
    }
}

} // namespace
