#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/remote/DocumentFetcher.h"
#include "services/IRemoteConfig.h"

namespace platform {

struct RemoteConfigOptions {
    std::string address;          // empty: none, every fetch fails (invalid)
    double timeoutSeconds = 3.0;  // a read that takes longer fails
    size_t maxBytes = 64 * 1024;  // a larger document fails
    // Fetches closer together than this are refused as throttled; the interval doubles with
    // each failed fetch in a row, up to the maximum, and a success brings it back.
    double minIntervalSeconds = 2.0;
    double maxIntervalSeconds = 60.0;
};

// The remote configuration service of this machine: a JSON object of whole numbers, read by
// the fetcher (a worker thread) from a file or a local HTTP server. It behaves as a hosted
// service would: it throttles fetches, answers "pending" to a fetch asked for while one runs,
// and keeps fetched values apart from the active ones until they are activated.
//
// Main thread only. Answers are handed out by Poll(), in the order they became due; a refused
// fetch (throttled, or pending) is answered when the throttle ends or the running fetch
// finishes, so a caller that asks again at once waits that long and never spins.
class LocalRemoteConfig : public IRemoteConfig {
public:
    using Clock = std::function<double()>;

    // `fetcher` may be null (no way to read here): every fetch then fails as invalid.
    LocalRemoteConfig(RemoteConfigOptions options, Clock now, std::unique_ptr<IDocumentFetcher> fetcher);
    ~LocalRemoteConfig() override;

    void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) override;
    ConfigInfo Info() const override { return m_Info; }
    void ActivateAsync(std::function<void(bool)> done) override;
    std::optional<int64_t> GetLong(const std::string& key) const override;
    void Poll() override;
    // 0 while a read runs on its thread, else until the first refused fetch's answer is due.
    double SecondsUntilAnswer() const override;

    bool FetchRunning() const { return m_Running; }
    // Blocks until the running read is done (at most the read's timeout and a little), so the
    // next Poll answers it. A headless run, whose clock is simulated, holds its clock so.
    void WaitForFetch();
    // The throttle's current interval.
    double IntervalSeconds() const;

    // Turns the document into values: a JSON object whose members are whole numbers in the
    // range of int64. Members of any other kind are left out, each named in `skipped`.
    // False, with `cause` set, when the document is no JSON object.
    static bool ParseDocument(const std::string& body, std::unordered_map<std::string, int64_t>& values,
                              std::vector<std::string>& skipped, std::string& cause);

private:
    struct Answer {
        TaskOutcome outcome = TaskOutcome::Faulted;
        ConfigInfo info;
        double due = 0.0;            // answered at the first Poll at or after this time
        bool afterRunning = false;   // pending: answered once the running fetch is done
        std::function<void(TaskOutcome)> fetched;
        std::function<void(bool)> activated;
        bool activatedChanged = false;
    };

    void Finish(FetchedDocument document);
    void Failed(FetchFailureReason reason, const std::string& cause);
    void LogCause(const std::string& cause);
    ConfigInfo Reported(LastFetchStatus status, FetchFailureReason reason) const;

    RemoteConfigOptions m_Options;
    std::optional<RemoteAddress> m_Address;
    std::string m_AddressError;
    Clock m_Now;
    std::unique_ptr<IDocumentFetcher> m_Fetcher;

    ConfigInfo m_Info;
    std::vector<Answer> m_Answers;
    std::function<void(TaskOutcome)> m_RunningDone; // the running fetch's continuation
    bool m_Running = false;
    bool m_Attempted = false;
    double m_LastAttempt = 0.0;
    int m_FailuresInRow = 0;
    bool m_HaveSuccess = false;
    double m_LastSuccess = 0.0;
    bool m_FetchedFresh = false; // fetched values not yet activated
    std::unordered_map<std::string, int64_t> m_Fetched;
    std::unordered_map<std::string, int64_t> m_Active;
    std::vector<std::string> m_SaidCauses;
};

} // namespace platform
