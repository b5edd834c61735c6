/*
 * Opens files for reading or appending and turns away whatever is not a regular file. OpenChecked
 * does the opening for the read, check and append calls: it opens first and then asks fstat about
 * the descriptor it holds, so what is judged is what is later read or written, even if the path
 * changes in between. Descriptor closes on each early return, and Release passes a good descriptor
 * on to the caller.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Empty means a regular file; callers test for that rather than for a code.
std::string Describe(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Hands ownership to the caller: the destructor then sees -1 and closes nothing.
    int Release() {
        const int out = fd;
        fd = -1;
        return out;
    }
};

// Opens without blocking (a FIFO with no one on its other end would hold `open` for good) and
// keeps the descriptor only for a regular file.
int OpenChecked(const std::string& path, int flags, const char* verb, std::string& error, bool* missing) {
    if (missing) *missing = false;
    Descriptor d;
    d.fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (d.fd < 0) {
        // Kept before DescribeNotRegular, whose own stat can overwrite errno.
        const int why = errno;
        if (why == ENOENT && missing) *missing = true;
        // A FIFO opened for writing with no reader, a folder opened for writing.
        const std::string what = DescribeNotRegular(path);
        // The kind of thing found wins over the system's reason. With an empty verb, ENOENT takes
        // strerror's words like other errors.
        error = !what.empty()             ? what
                : why == ENOENT && *verb ? std::string(verb) + "no such file"
                                         : std::string(verb) + std::strerror(why);
        return -1;
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) {
        error = std::string(verb) + std::strerror(errno);
        return -1;
    }
    if (std::string what = Describe(st.st_mode); !what.empty()) {
        error = std::move(what);
        return -1;
    }
    // A regular file never blocks; the flag goes so that later use sees an ordinary descriptor.
    const int status = ::fcntl(d.fd, F_GETFL);
    if (status >= 0) ::fcntl(d.fd, F_SETFL, status & ~O_NONBLOCK);
    return d.Release();
}

// Takes the largest unit that divides evenly: 1048576 is "1 MiB", 2048 is "2 KiB", 1536 stays
// "1536 bytes". Zero would divide by both units, so it is kept out of them.
std::string SizeText(size_t bytes) {
    if (bytes > 0 && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes > 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

// stat follows links, so a link to a regular file passes. A stat that fails also gives empty, so
// empty does not prove that the file exists.
std::string DescribeNotRegular(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return Describe(st.st_mode);
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, std::string& error, bool* missing) {
    Descriptor d;
    d.fd = OpenChecked(path, O_RDONLY, "cannot be read: ", error, missing);
    if (d.fd < 0) return std::nullopt;
    const std::string tooLarge = "is larger than " + SizeText(maxBytes);
    struct stat st {};
    // Refuses a big file before reading it; if fstat fails, the loop's own check still holds the
    // limit.
    if (::fstat(d.fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so asking again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // It may have grown since it was measured.
        if (text.size() > maxBytes) {
            error = tooLarge;
            return std::nullopt;
        }
    }
    return text;
}

bool CheckRegularFile(const std::string& path, std::string& error, bool* missing) {
    Descriptor d;
    // The descriptor closes on return; just the verdict is kept.
    d.fd = OpenChecked(path, O_RDONLY, "cannot be read: ", error, missing);
    return d.fd >= 0;
}

engine::ReadFile RegularFileReader() {
    return [](const std::string& path, size_t maxBytes, std::string& error) {
        return ReadRegularFile(path, maxBytes, error);
    };
}

int OpenRegularFileForAppend(const std::string& path, std::string& error) {
    return OpenChecked(path, O_WRONLY | O_APPEND | O_CREAT, "", error, nullptr);
}

} // namespace platform
