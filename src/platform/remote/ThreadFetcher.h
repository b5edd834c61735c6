#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/remote/DocumentFetcher.h"

namespace platform {

// Reads documents on one worker thread of its own, started with the first read. The worker
// touches nothing but its job and its result slot, both under the mutex; the main thread
// picks the result up in Take. Destroying the fetcher stops a running read within a moment
// and joins the worker.
class ThreadFetcher : public IDocumentFetcher {
public:
    ThreadFetcher() = default;
    ~ThreadFetcher() override;
    ThreadFetcher(const ThreadFetcher&) = delete;
    ThreadFetcher& operator=(const ThreadFetcher&) = delete;

    void Start(const RemoteAddress& address, double timeoutSeconds, size_t maxBytes) override;
    std::optional<FetchedDocument> Take() override;
    bool Wait(double seconds) override;

    // One read on the calling thread: what the worker does with each job.
    static FetchedDocument Read(const RemoteAddress& address, double timeoutSeconds, size_t maxBytes,
                                const std::atomic<bool>* stop);

private:
    struct Job {
        RemoteAddress address;
        double timeoutSeconds = 0.0;
        size_t maxBytes = 0;
    };
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::optional<Job> m_Job;
    std::optional<FetchedDocument> m_Result;
    bool m_Busy = false; // a job is queued or being read
    std::atomic<bool> m_Stop{false};
    std::thread m_Worker;
};

} // namespace platform
