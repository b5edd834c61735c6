#include "platform/store/PlayerFolder.h"

#include "engine/Log.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace platform {
using engine::Log;
using engine::Quoted;

// Counts the changes it holds, all of them lost at exit.
struct PlayerFolder::MemoryOnly : engine::MemoryPreferenceStore {
    void SetInt(const std::string& key, int32_t value) override {
        ++changes;
        MemoryPreferenceStore::SetInt(key, value);
    }
    void SetFloat(const std::string& key, float value) override {
        ++changes;
        MemoryPreferenceStore::SetFloat(key, value);
    }
    void SetString(const std::string& key, const std::string& value) override {
        ++changes;
        MemoryPreferenceStore::SetString(key, value);
    }
    void DeleteKey(const std::string& key) override {
        ++changes;
        MemoryPreferenceStore::DeleteKey(key);
    }
    void DeleteAll() override {
        ++changes;
        MemoryPreferenceStore::DeleteAll();
    }
    int changes = 0;
};

FolderLock::~FolderLock() {
    if (m_Fd >= 0) close(m_Fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : m_Fd(std::exchange(other.m_Fd, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (m_Fd >= 0) close(m_Fd);
        m_Fd = std::exchange(other.m_Fd, -1);
    }
    return *this;
}

FolderLock::Result FolderLock::Take(const std::string& folder, std::string* error) {
    const std::string path = (std::filesystem::path(folder) / kFileName).string();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // flock needs no write access: on a read-only folder an existing lock file still serves.
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Whatever else keeps the lock file from opening (a directory or a link in its place, no
    // room for a new file), the folder itself is locked: every copy that meets the same
    // obstacle takes the same lock, so two never play on one folder.
    std::string locked = path;
    if (fd < 0) {
        const int why = errno;
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            if (error) *error = "cannot open " + path + " (" + std::strerror(why) + ") nor the folder itself: " + std::strerror(errno);
            return Result::Failed;
        }
        locked = folder;
    }
    int rc = 0;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (rc != 0) {
        const int why = errno;
        close(fd);
        if (why == EWOULDBLOCK) return Result::Busy;
        if (error) *error = "cannot lock " + locked + ": " + std::strerror(why);
        return Result::Failed;
    }
    if (m_Fd >= 0) close(m_Fd);
    m_Fd = fd;
    return Result::Held;
}

std::unique_ptr<PlayerFolder> PlayerFolder::Open(const std::string& named, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<PlayerFolder> folder(new PlayerFolder());
    folder->m_Path = named.empty() ? DefaultDataDir() : named;
    const std::string& dir = folder->m_Path;
    std::string why;
    if (!EnsureDirectory(dir, &why)) {
        if (!named.empty()) return fail("--data-dir: " + why);
        Log::Warning("data: " + why + "; progress is kept in memory and lost at exit");
        auto memory = std::make_unique<MemoryOnly>();
        folder->m_Memory = memory.get();
        folder->m_Prefs = std::move(memory);
        return folder;
    }
    // Asked before taking the lock, which would create its file: a refused start leaves the
    // folder untouched.
    if (!named.empty() && access(dir.c_str(), W_OK) != 0)
        return fail("--data-dir: cannot write to " + Quoted(dir) + ": " + std::strerror(errno));

    switch (folder->m_Lock.Take(dir, &why)) {
    case FolderLock::Result::Held: break;
    case FolderLock::Result::Busy: return fail("another copy of the game is using " + Quoted(dir));
    case FolderLock::Result::Failed:
        // Unlocked, a second copy would write its own progress over this one's.
        return fail("cannot lock " + Quoted(dir) + " against a second copy of the game (" + why +
                    "); use another folder (--data-dir)");
    }
    auto file = std::make_unique<SqlitePreferenceStore>(dir);
    folder->m_File = file.get();
    folder->m_Prefs = std::move(file);
    return folder;
}

bool PlayerFolder::Close() {
    if (!m_Prefs) return m_Kept;
    if (m_File) {
        m_Kept = m_File->Close();
    } else if (m_Memory && m_Memory->changes > 0) {
        Log::Error("data: " + std::to_string(m_Memory->changes) + " changes of this run are lost: there was no folder to keep them in");
        m_Kept = false;
    }
    m_Prefs.reset();
    m_File = nullptr;
    m_Memory = nullptr;
    return m_Kept;
}

PlayerFolder::~PlayerFolder() {
    // The store's last save and its messages come while the folder is still ours.
    Close();
}

int ExitStatus(PlayerFolder* folder, int code) {
    if (!folder || folder->Close()) return code;
    std::fprintf(stderr, "sawdust: the progress of this run could not be saved\n");
    return code == 0 ? 1 : code;
}

} // namespace platform
