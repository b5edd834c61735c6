#include "platform/store/SqlitePreferenceStore.h"

#include "engine/Log.h"
#include "platform/store/DataDir.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

namespace platform {
using engine::Log;
using Value = engine::MemoryPreferenceStore::Value;

namespace {

// The type column holds the index of the value's alternative.
enum Tag { kInt = 0, kFloat = 1, kString = 2 };
static_assert(std::is_same_v<std::variant_alternative_t<kInt, Value>, int32_t>);
static_assert(std::is_same_v<std::variant_alternative_t<kFloat, Value>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<kString, Value>, std::string>);

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Codes that blame the file itself rather than the disk around it.
bool IsDamage(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Why the path cannot be our database before SQLite even looks at it; "" when it may be.
std::string Unusable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return "a directory is in its place";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // SQLite would take an empty file for a new database, and delete the -wal beside it.
    if (st.st_size == 0) return "the file is empty";
    return {};
}

std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    struct stat st {};
    for (int n = 2; lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Copies one row into the store; false when the value does not fit its type tag.
bool LoadRow(sqlite3_stmt* row, engine::MemoryPreferenceStore& into) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_INTEGER) return false;
    const std::string key = Text(row, 0);
    const int kind = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int64(row, 1)) {
    case kInt: {
        const sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (kind != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return false;
        into.SetInt(key, static_cast<int32_t>(v));
        return true;
    }
    case kFloat:
        // SQLite keeps a NaN as NULL.
        if (kind == SQLITE_NULL) into.SetFloat(key, std::numeric_limits<float>::quiet_NaN());
        else if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) into.SetFloat(key, static_cast<float>(sqlite3_column_double(row, 2)));
        else return false;
        return true;
    case kString:
        if (kind != SQLITE_TEXT) return false;
        into.SetString(key, Text(row, 2));
        return true;
    default: return false;
    }
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The handle comes back even when opening fails: it carries SQLite's message.
Db OpenFile(const std::string& path, int flags, int* rc) {
    sqlite3* handle = nullptr;
    *rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    Db db(handle);
    if (*rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), 250);
        // Until the file has passed its check, closing must not checkpoint: that would write
        // into a damaged file and delete its -wal before either is moved aside.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return db;
}

int Prepare(sqlite3* db, const char* sql, Stmt& out) {
    // The statement it replaces goes first: finalizing it after a failed prepare would set the
    // connection's message to "not an error" and lose SQLite's reason.
    out.reset();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    out.reset(stmt);
    return rc;
}

// SQLite's message and the system's reason, which says more ("unable to open database file"
// alone does not tell a read-only disk from a missing one).
std::string Message(sqlite3* db, int rc, const std::string& dir) {
    if (!db) return sqlite3_errstr(rc);
    std::string message = sqlite3_errmsg(db);
    int error = sqlite3_system_errno(db);
    // SQLite's errno there is from its last fallback, often ENOENT; the directory tells better.
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_CANTOPEN) error = access(dir.c_str(), W_OK) == 0 ? 0 : errno;
    if (error != 0) message += std::string(": ") + std::strerror(error);
    return message;
}

// A URI for a connection that only reads the main file: no locks, no -shm, no -wal.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file://";
    for (const char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

bool Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

std::string Quoted(const std::string& key) { return "'" + key + "'"; }

} // namespace

struct SqlitePreferenceStore::Connection {
    Db db; // first, so that it closes after the statements are gone
    Stmt upsert, erase, eraseAll, begin, commit;
};

struct SqlitePreferenceStore::Attempt {
    std::string error; // empty on success
    bool damaged = false;
    bool foreign = false; // sound, but another program's file: moved aside like a damaged one
};

SqlitePreferenceStore::SqlitePreferenceStore(const std::string& directory)
    : m_Dir(directory), m_Path((std::filesystem::path(directory) / kFileName).string()) {
    if (const std::string error = Connect(true); !error.empty()) {
        m_WriteFailed = true;
        Log::Error("Preferences: cannot open " + m_Path + " (" + error + "); changes are kept in memory until it can be written");
    } else if (sqlite3_db_readonly(m_Connection->db.get(), "main") == 1) {
        Log::Warning("Preferences: " + m_Path + " is read-only; changes are kept in memory");
    }
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

bool SqlitePreferenceStore::Close() {
    if (m_Pending.empty() && !m_ClearPending) return !m_Lost;
    const size_t waiting = m_Pending.size() + (m_ClearPending ? 1 : 0);
    if (const std::string error = Save(); !error.empty()) {
        Log::Error("Preferences: " + std::to_string(waiting) + " unsaved changes are lost (" + error + ")");
        // Said once: they stay lost, whatever comes after.
        m_Pending.clear();
        m_ClearPending = false;
        m_Lost = true;
    }
    return !m_Lost;
}

void SqlitePreferenceStore::SetInt(const std::string& key, int32_t value) {
    m_Values.SetInt(key, value);
    Changed(key);
}

void SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    m_Values.SetFloat(key, value);
    Changed(key);
}

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    m_Values.SetString(key, value);
    Changed(key);
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
    m_Values.DeleteKey(key);
    Changed(key);
}

void SqlitePreferenceStore::DeleteAll() {
    m_Values.DeleteAll();
    m_Pending.clear();
    m_ClearPending = true;
    if (m_GroupDepth > 0) {
        m_GroupKeys.clear(); // nothing before this in the group is left to name
        m_GroupKeys.emplace_back("the deletion of every key");
        return;
    }
    if (const std::string error = Save(); !error.empty())
        Log::Error("Preferences: could not delete every key (" + error + "); the store is empty for this run");
}

void SqlitePreferenceStore::Changed(const std::string& key) {
    m_Pending.insert(key);
    if (m_GroupDepth == 0) return SaveNow(Quoted(key), "the value is");
    const std::string quoted = Quoted(key);
    if (std::find(m_GroupKeys.begin(), m_GroupKeys.end(), quoted) == m_GroupKeys.end()) m_GroupKeys.push_back(quoted);
}

void SqlitePreferenceStore::EndGroup() {
    if (m_GroupDepth == 0 || --m_GroupDepth > 0) return;
    std::string what;
    for (const std::string& key : m_GroupKeys) what += (what.empty() ? "" : ", ") + key;
    m_GroupKeys.clear();
    if (!IsSaved() && !what.empty()) SaveNow(what, "the values are");
}

void SqlitePreferenceStore::SaveNow(const std::string& what, const char* kept) {
    if (const std::string error = Save(); !error.empty())
        Log::Error("Preferences: could not save " + what + " (" + error + "); " + kept + " kept in memory");
}

std::string SqlitePreferenceStore::Save() {
    std::string error = m_Connection ? std::string() : Connect(false);
    if (error.empty()) {
        const size_t waiting = m_Pending.size() + (m_ClearPending ? 1 : 0);
        int code = SQLITE_OK;
        error = Flush(&code);
        if (error.empty()) {
            if (m_WriteFailed)
                Log::Info("Preferences: saving works again; " + std::to_string(waiting) + " waiting changes are in " + m_Path);
            m_WriteFailed = false;
            return {};
        }
        // A full disk leaves the connection sound. Anything else may have changed under it
        // (remounted, replaced), so the next write opens the file afresh.
        if ((code & 0xff) != SQLITE_FULL) m_Connection.reset();
    }
    m_WriteFailed = true;
    return error;
}

std::string SqlitePreferenceStore::Flush(int* code) {
    Connection& c = *m_Connection;
    const bool batch = m_Pending.size() + (m_ClearPending ? 1 : 0) > 1;
    bool ok = !batch || Step(c.begin.get());
    if (ok && m_ClearPending) ok = Step(c.eraseAll.get());
    const auto& values = m_Values.Values();
    for (auto key = m_Pending.begin(); ok && key != m_Pending.end(); ++key) {
        const auto it = values.find(*key);
        sqlite3_stmt* stmt = it == values.end() ? c.erase.get() : c.upsert.get();
        // Bound without copies: the strings outlive the step.
        sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        if (it != values.end()) {
            const Value& value = it->second;
            sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
            if (const auto* i = std::get_if<int32_t>(&value)) {
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_double(stmt, 3, *f);
            } else {
                const auto& s = std::get<std::string>(value);
                sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        ok = Step(stmt);
    }
    if (ok && batch) ok = Step(c.commit.get());
    if (!ok) {
        sqlite3* db = c.db.get();
        *code = sqlite3_extended_errcode(db);
        std::string error = Message(db, *code, m_Dir);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    m_Pending.clear();
    m_ClearPending = false;
    return {};
}

std::string SqlitePreferenceStore::Connect(bool load) {
    std::string error;
    if (!EnsureDirectory(m_Dir, &error)) return error;
    if (const std::string reason = Unusable(m_Path); !reason.empty() && !MoveAside("is damaged", reason, &error)) return error;
    auto open = [&] {
        struct stat st {};
        const bool fresh = stat(m_Path.c_str(), &st) != 0;
        Attempt attempt = Open(load);
        // A half-made file of ours would pass for a damaged one at the next try.
        if (fresh && !attempt.error.empty())
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((m_Path + suffix).c_str());
        return attempt;
    };
    Attempt attempt = open();
    if (attempt.damaged || attempt.foreign) {
        if (load) m_Values.DeleteAll();
        if (!MoveAside(attempt.foreign ? "is not the game's store" : "is damaged", attempt.error, &error)) return error;
        attempt = open();
    }
    return attempt.error;
}

SqlitePreferenceStore::Attempt SqlitePreferenceStore::Open(bool load) {
    int rc = SQLITE_OK;
    Db db = OpenFile(m_Path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc);
    if (Attempt read = Read(db.get(), rc, load); !read.error.empty()) {
        // A full or read-only disk cannot give the -shm that reading through the -wal needs.
        // The main file alone still shows the player what was saved up to the last checkpoint
        // (all of it after a clean exit); a failure here changes nothing.
        if (load && !read.damaged && !read.foreign) {
            Db reader = OpenFile(ImmutableUri(m_Path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &rc);
            Read(reader.get(), rc, load);
        }
        return read;
    }
    auto failed = [&](int code) { return Attempt{Message(db.get(), code, m_Dir), IsDamage(code)}; };
    for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", kSchema})
        if ((rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
    auto c = std::make_unique<Connection>();
    if ((rc = Prepare(db.get(), kUpsert, c->upsert)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "DELETE FROM prefs WHERE key = ?1", c->erase)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "DELETE FROM prefs", c->eraseAll)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "BEGIN IMMEDIATE", c->begin)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "COMMIT", c->commit)) != SQLITE_OK)
        return failed(rc);
    // The file is sound: a clean close may now fold the -wal back in and remove it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    c->db = std::move(db);
    m_Connection = std::move(c);
    return {};
}

SqlitePreferenceStore::Attempt SqlitePreferenceStore::Read(sqlite3* db, int rc, bool load) {
    if (rc != SQLITE_OK) return {Message(db, rc, m_Dir), IsDamage(rc)};
    // While reading our own table, SQLITE_ERROR means it is not our table: another program's
    // file. SQLite's message says what did not fit ("no such column: type").
    auto failed = [&](int code) {
        return Attempt{Message(db, code, m_Dir), IsDamage(code), !IsDamage(code) && (code & 0xff) == SQLITE_ERROR};
    };
    Stmt query;
    // The full check, not quick_check: that one misses rows out of key order, and a lookup in
    // such a table misses the row, so a saved change would be shadowed by a stale copy.
    if ((rc = Prepare(db, "PRAGMA integrity_check", query)) != SQLITE_OK || (rc = sqlite3_step(query.get())) != SQLITE_ROW)
        return failed(rc);
    if (std::string verdict = Text(query.get(), 0); verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        return {"integrity_check: " + verdict, true};
    }
    // Whether the table is there as SQLite itself read the schema. A query on the rows of
    // sqlite_master can miss it (a damaged type column holding 'table' as a blob), and then the
    // saved values would be passed over at every start while new ones went on being written.
    if ((rc = Prepare(db, "PRAGMA table_info(prefs)", query)) != SQLITE_OK) return failed(rc);
    if ((rc = sqlite3_step(query.get())) == SQLITE_DONE) {
        // No table of ours: a new file, or one another program keeps here, which must not be
        // given our table and written into.
        if ((rc = Prepare(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                          query)) != SQLITE_OK)
            return failed(rc);
        std::string names;
        while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) names += (names.empty() ? "" : ", ") + Text(query.get(), 0);
        if (rc != SQLITE_DONE) return failed(rc);
        if (names.empty()) return {};
        Attempt foreign{"it holds another program's tables: " + names};
        foreign.foreign = true;
        return foreign;
    }
    if (rc != SQLITE_ROW) return failed(rc);
    if (!load) return {};
    if ((rc = Prepare(db, "SELECT key, type, value FROM prefs", query)) != SQLITE_OK) return failed(rc);
    engine::MemoryPreferenceStore loaded;
    std::vector<std::string> ignored;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
        if (!LoadRow(query.get(), loaded)) ignored.push_back(Text(query.get(), 0));
    if (rc != SQLITE_DONE) return failed(rc);
    m_Values = std::move(loaded);
    for (const std::string& key : ignored)
        Log::Warning("Preferences: ignoring " + Quoted(key) + ": the stored value does not match its type");
    return {};
}

bool SqlitePreferenceStore::MoveAside(const std::string& what, const std::string& reason, std::string* error) {
    const std::string aside = AsideName(m_Path);
    if (std::rename(m_Path.c_str(), aside.c_str()) != 0) {
        *error = m_Path + " " + what + " (" + reason + ") and cannot be moved aside: " + std::strerror(errno);
        return false;
    }
    // They belong to the damaged file; a -wal left here would be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = m_Path + suffix;
        if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0 && errno != ENOENT) std::remove(from.c_str());
    }
    Log::Warning("Preferences: " + m_Path + " " + what + " (" + reason + "); moved it to " + aside + " and starting a new file");
    // The new file holds nothing yet, so everything this run knows has to go into it.
    for (const auto& entry : m_Values.Values()) m_Pending.insert(entry.first);
    return true;
}

} // namespace platform
