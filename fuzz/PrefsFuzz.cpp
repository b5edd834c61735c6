// The preference store opened on arbitrary bytes as its database file (and, when the input
// asks, as its write-ahead log): it never crashes, and a change it reports saved is there after
// the next start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "platform/store/SqlitePreferenceStore.h"

using fuzzcheck::Require;
namespace fs = std::filesystem;

namespace {

const fs::path& Dir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("sawdust-prefs-fuzz-" + std::to_string(std::random_device{}()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void Write(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

// Input: a flag byte; with its low bit set, two bytes of database length follow and the bytes
// past the database are its -wal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    engine::Log::Clear();
    const fs::path& dir = Dir();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);

    const fs::path db = dir / platform::SqlitePreferenceStore::kFileName;
    const uint8_t flags = data[0];
    ++data;
    --size;
    if ((flags & 1) && size >= 2) {
        const size_t dbSize = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) << 8 | data[1]);
        Write(db, data + 2, dbSize);
        Write(dir / (db.filename().string() + "-wal"), data + 2 + dbSize, size - 2 - dbSize);
    } else {
        Write(db, data, size);
    }

    bool saved = false;
    {
        platform::SqlitePreferenceStore store(dir.string());
        (void)store.GetInt("LevelPassed", 0);
        (void)store.GetFloat("SFXVolume", 1.0f);
        (void)store.GetString("Apple", "");
        store.SetInt("FuzzProbe", 417);
        store.SetString("Apple", "0110");
        if (flags & 2) store.DeleteKey("LevelPassed");
        if (flags & 4) {
            store.DeleteAll();
            store.SetInt("FuzzProbe", 417);
            store.SetString("Apple", "0110");
        }
        saved = store.IsSaved();
    }
    {
        platform::SqlitePreferenceStore again(dir.string());
        if (saved) {
            Require(again.GetInt("FuzzProbe", -1) == 417 && again.GetString("Apple", "") == "0110",
                    "a change reported saved was gone after a restart");
            if (flags & 2) Require(!again.HasKey("LevelPassed"), "a deleted key came back");
        }
    }
    return 0;
}
