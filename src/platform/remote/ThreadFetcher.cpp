/*
 * Reads a document, from a local file or over HTTP, on a worker thread, so the thread that asks
 * for it need not block. Start queues a job and, the first time, launches the worker in Run, which
 * does the read without the lock and stores the outcome for Take. Failures travel the same way, as
 * a document with a cause and ok unset. One mutex and one condition variable serve both
 * directions: new jobs or stop towards the worker, completion towards Wait.
 */
#include "platform/remote/ThreadFetcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/remote/HttpGet.h"

namespace platform {

namespace {

FetchedDocument Failed(std::string cause) {
    FetchedDocument d;
    d.cause = std::move(cause);
    return d;
}

FetchedDocument ReadFile(const std::string& path, size_t maxBytes) {
    // Not blocking: a FIFO or a device named by mistake must not hold the worker.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Failed(std::string("cannot be opened: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Failed(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Failed("is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return Failed("is larger than " + std::to_string(maxBytes) + " bytes");
    FetchedDocument d;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failed(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        // Memory stays within one buffer of the limit: with maxBytes 10000, full reads bring the
        // body to 4096, 8192, then 12288, which is refused.
        d.body.append(buffer, static_cast<size_t>(n));
        // It may have grown since it was measured.
        if (d.body.size() > maxBytes) return Failed("is larger than " + std::to_string(maxBytes) + " bytes");
    }
    d.ok = true;
    return d;
}

} // namespace

std::unique_ptr<IDocumentFetcher> MakeDocumentFetcher() { return std::make_unique<ThreadFetcher>(); }

FetchedDocument ThreadFetcher::Read(const RemoteAddress& address, double timeoutSeconds, size_t maxBytes,
                                    const std::atomic<bool>* stop) {
    // A file read uses neither the timeout nor the stop flag; its bound is maxBytes.
    if (address.kind == RemoteAddress::Kind::File) return ReadFile(address.path, maxBytes);
    HttpResponse r = HttpGet(address.url, address.secure, timeoutSeconds, maxBytes, stop);
    if (!r.ok) return Failed(r.error);
    FetchedDocument d;
    d.ok = true;
    d.body = std::move(r.body);
    return d;
}

ThreadFetcher::~ThreadFetcher() {
    m_Stop = true;
    {
        // Locking after the flag is set keeps the wake-up from falling between the worker's test
        // of m_Stop and its sleep, which would leave join waiting.
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Changed.notify_all();
    }
    if (m_Worker.joinable()) m_Worker.join();
}

void ThreadFetcher::Start(const RemoteAddress& address, double timeoutSeconds, size_t maxBytes) {
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Job = Job{address, timeoutSeconds, maxBytes};
        m_Result.reset();
        m_Busy = true;
    }
    m_Changed.notify_all();
    // A worker created here missed the notification above, but Run tests for a job before it
    // sleeps.
    if (!m_Worker.joinable()) m_Worker = std::thread(&ThreadFetcher::Run, this);
}

std::optional<FetchedDocument> ThreadFetcher::Take() {
    const std::lock_guard<std::mutex> lock(m_Mutex);
    std::optional<FetchedDocument> result = std::move(m_Result);
    // A moved-from optional still holds a value, so without this the next Take would return an
    // emptied document.
    m_Result.reset();
    return result;
}

bool ThreadFetcher::Wait(double seconds) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // True at once when no job was ever started; the result stays in place for Take.
    return m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !m_Busy; });
}

void ThreadFetcher::Run() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Stop.load() || m_Job.has_value(); });
        // Stop wins over a job still queued, which is then never read.
        if (m_Stop) return;
        const Job job = std::move(*m_Job);
        m_Job.reset();
        lock.unlock();
        FetchedDocument result = Read(job.address, job.timeoutSeconds, job.maxBytes, &m_Stop);
        lock.lock();
        m_Result = std::move(result);
        m_Busy = false;
        m_Changed.notify_all();
    }
}

} // namespace platform
