#pragma once
#include "engine/PreferenceStore.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace platform {

// The player's preferences in one SQLite file, <directory>/prefs.db (WAL, synchronous=NORMAL:
// a change survives the game being killed, at the price of the last few on power loss).
// Reads come from an in-memory copy loaded at open; each change is written at once in its own
// transaction, and the changes of a group (BeginGroup ... EndGroup) together in one when the
// group ends. Nothing here throws or stops the game:
// - a damaged file, or a sound SQLite file that is not ours (another program's tables), is
//   moved aside (prefs.db.corrupt-YYYYMMDD-HHMMSS) and the store starts from defaults;
// - when the file cannot be written the values live on in memory, each failed write is
//   logged, and every write tries again, saving whatever had failed as soon as one succeeds.
class SqlitePreferenceStore : public engine::IPreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.db";

    explicit SqlitePreferenceStore(const std::string& directory);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(const std::string& key) const override { return m_Values.HasKey(key); }
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override {
        return m_Values.GetInt(key, defaultValue);
    }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return m_Values.GetFloat(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override {
        return m_Values.GetString(key, defaultValue);
    }

    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void BeginGroup() override { ++m_GroupDepth; }
    void EndGroup() override;

    // True when every change made so far is in the file.
    bool IsSaved() const { return m_Pending.empty() && !m_ClearPending && !m_Lost; }
    // The last try to save what is waiting, as at exit (the destructor runs it too). False,
    // with the loss logged, when some change of this run is not in the file and never will be.
    bool Close();
    const std::string& FilePath() const { return m_Path; }

private:
    struct Connection; // the open file and its prepared statements
    struct Attempt;

    std::string Connect(bool load);
    Attempt Open(bool load);
    Attempt Read(sqlite3* db, int openResult, bool load);
    // what: "is damaged" or why else the file cannot be ours, for the log.
    bool MoveAside(const std::string& what, const std::string& reason, std::string* error);
    std::string Save();
    std::string Flush(int* code);
    void Changed(const std::string& key);
    void SaveNow(const std::string& what, const char* kept);

    std::string m_Dir;
    std::string m_Path;
    engine::MemoryPreferenceStore m_Values;
    std::set<std::string> m_Pending; // keys whose value in memory is not yet in the file
    bool m_ClearPending = false;     // a DeleteAll that has not reached the file
    bool m_WriteFailed = false;      // a write failed since the last one that succeeded
    bool m_Lost = false;             // Close gave up on some changes
    int m_GroupDepth = 0;
    std::vector<std::string> m_GroupKeys; // changed in the open group, for the log
    std::unique_ptr<Connection> m_Connection; // null while the file cannot be written
};

} // namespace platform
