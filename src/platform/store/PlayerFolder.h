#pragma once
#include "engine/PreferenceStore.h"

#include <memory>
#include <string>

namespace platform {
class SqlitePreferenceStore;

// An exclusive hold on a data folder, kept while the object lives. It is an advisory lock
// (flock) on <folder>/sawdust.lock, so the kernel drops it when the process ends in any way
// and a crash never leaves the folder locked. The lock file itself is never removed: removing
// it would let a third copy lock a fresh file while the second still holds the old one. When
// that file cannot be opened (a read-only folder without one, a directory or a link in its
// place) the folder itself is locked instead.
class FolderLock {
public:
    static constexpr const char* kFileName = "sawdust.lock";
    enum class Result { Held, Busy, Failed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Busy: another process holds it. Failed: the folder cannot be locked at all (a file
    // system without locks); *error says why, and the folder must not be played on.
    Result Take(const std::string& folder, std::string* error);
    bool Held() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
};

// The player's folder for one run of the game: locked for this process first, then its
// preference store opened in it. Nothing in the folder is created, moved or written before
// the lock is held, so a second copy started on the same folder leaves it as it was.
class PlayerFolder {
public:
    // `named` is the folder given on the command line (--data-dir); empty means the default
    // one. A named folder must be usable: null, with *error set, when it cannot be created or
    // written. When the default folder cannot be used the game still runs, its progress kept
    // in memory, and the log says so. A folder held by another copy of the game, or one that
    // cannot be locked at all, is refused either way.
    static std::unique_ptr<PlayerFolder> Open(const std::string& named, std::string* error);
    ~PlayerFolder();

    // Closes the store, which tries once more to save whatever waits. False when some change
    // this run made is not kept (the log has said what); the answer stays the same after.
    // The store cannot be used after this.
    bool Close();

    engine::IPreferenceStore& Prefs() { return *m_Prefs; }
    const std::string& Path() const { return m_Path; }

private:
    PlayerFolder() = default;

    struct MemoryOnly; // the store of a run without a folder

    std::string m_Path;
    FolderLock m_Lock; // declared before the store: released only after its last save
    std::unique_ptr<engine::IPreferenceStore> m_Prefs;
    SqlitePreferenceStore* m_File = nullptr; // m_Prefs, when it is a file
    MemoryOnly* m_Memory = nullptr;          // m_Prefs, when there is no folder
    bool m_Kept = true;
};

// The exit status of a run that played on the folder (null: none): `code`, or 1 when the
// progress of the run could not be kept, which is then said on stderr.
int ExitStatus(PlayerFolder* folder, int code);

} // namespace platform
