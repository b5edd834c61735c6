#pragma once
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace storetest {
namespace fs = std::filesystem;

// A fresh directory under the temp dir, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "sawdust-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        m_Path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return (fs::path(m_Path) / name).string(); }

private:
    std::string m_Path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Log entries whose message contains the text.
inline int Logged(const std::string& text) {
    const auto& entries = engine::Log::Entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const engine::LogEntry& e) { return e.message.find(text) != std::string::npos; }));
}

// Runs SQL on a connection of the test's own; returns SQLite's message, "" on success.
inline std::string Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    std::string error;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

// First line of PRAGMA quick_check ("ok" for a sound file).
inline std::string QuickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        verdict = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                   : sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

// Files a damaged store file was moved to (its -wal and -shm not counted).
inline std::vector<std::string> AsideFiles(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
        if (name.starts_with("prefs.db.corrupt-") && !companion) found.push_back(entry.path().string());
    }
    return found;
}

// Runs body in a forked child, so that what it does to its process (mounts, SQLite
// connections) stays there. Failed checks print as usual; the exit code is 0 when all passed.
constexpr int kSkipped = 77;
inline int RunInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#define EXPECT_CHILD_PASSES(result)                                                                         \
    do {                                                                                                    \
        const int rc_ = (result);                                                                           \
        if (rc_ == ::storetest::kSkipped) GTEST_SKIP() << "needs root to mount a tmpfs in its own namespace"; \
        EXPECT_EQ(rc_, 0) << "the child's failures are printed above";                                      \
    } while (0)

// In a child only: a mount namespace of its own with a tmpfs on dir. Where mounting is not
// allowed (not root, no CAP_SYS_ADMIN) the child ends with kSkipped.
inline void MountTmpfs(const std::string& dir, const std::string& options) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        std::fprintf(stderr, "cannot mount a tmpfs on %s: %s\n", dir.c_str(), std::strerror(errno));
        _exit(kSkipped);
    }
}

inline void Remount(const std::string& dir, bool readOnly) {
    ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr), 0) << std::strerror(errno);
}

using Value = engine::MemoryPreferenceStore::Value;

inline void Set(engine::IPreferenceStore& store, const std::string& key, const Value& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
    else if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    else store.SetString(key, std::get<std::string>(value));
}

// The stored type reads back exactly (floats bit for bit); the other two give their defaults.
inline void ExpectStored(const engine::IPreferenceStore& store, const std::string& key, const Value& value) {
    EXPECT_TRUE(store.HasKey(key));
    const int32_t i = store.GetInt(key, -777);
    const float f = store.GetFloat(key, 123.5f);
    const std::string s = store.GetString(key, "default");
    EXPECT_EQ(i, std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : -777);
    EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(std::holds_alternative<float>(value) ? std::get<float>(value) : 123.5f));
    EXPECT_EQ(s, std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "default");
}

// Warnings and errors logged.
inline int Problems() {
    const auto& e = engine::Log::Entries();
    return static_cast<int>(std::count_if(e.begin(), e.end(), [](const engine::LogEntry& x) { return x.level != engine::LogLevel::Info; }));
}

} // namespace storetest
