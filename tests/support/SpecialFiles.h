#pragma once
// What may stand where the game expects a file: a FIFO (open blocks for good until someone opens
// its other end), a device (/dev/zero reads for ever, /dev/null swallows writes) or a folder.
// Tests put one in a file's place and check that the game refuses it at once, naming it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace specialfiles {

enum class Kind { Fifo, DevZero, DevNull, Folder };

struct Special {
    Kind kind;
    const char* name; // for SCOPED_TRACE
    const char* says; // what the refusal says about it
};

inline const std::vector<Special>& Kinds() {
    static const std::vector<Special> kinds = {
        {Kind::Fifo, "a FIFO", "is a FIFO, not a regular file"},
        {Kind::DevZero, "a link to /dev/zero", "is a device, not a regular file"},
        {Kind::DevNull, "a link to /dev/null", "is a device, not a regular file"},
        {Kind::Folder, "a folder", "is a folder, not a file"},
    };
    return kinds;
}

// Puts one at `path`, replacing whatever is there. False where the file system has no FIFOs.
inline bool Make(const std::string& path, Kind kind) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (kind) {
    case Kind::Fifo: return ::mkfifo(path.c_str(), 0644) == 0;
    case Kind::DevZero: return ::symlink("/dev/zero", path.c_str()) == 0;
    case Kind::DevNull: return ::symlink("/dev/null", path.c_str()) == 0;
    case Kind::Folder: return std::filesystem::create_directory(path, ec);
    }
    return false;
}

// Runs `work` on a thread and waits for it at most `seconds`. If it is still blocked by then (in
// open() on the FIFO at `fifo`), opens the FIFO's two ends once, which lets the blocked open
// go on, so that the test can end; and says false.
inline bool FinishesInTime(std::function<void()> work, const std::string& fifo, double seconds = 10) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([work = std::move(work), done] {
        work();
        done->set_value();
    });
    if (finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) {
        worker.join();
        return true;
    }
    for (int tries = 0; tries < 50 && finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
         ++tries) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (writer >= 0) ::close(writer);
        if (reader >= 0) ::close(reader);
    }
    if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        worker.join();
    else
        worker.detach(); // reading for ever (/dev/zero): nothing frees it
    return false;
}

} // namespace specialfiles
