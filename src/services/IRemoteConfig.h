#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "services/CallLog.h"

// The remote configuration service as the game uses it: fetch (with a cache expiration),
// fetch information, activation of what was fetched, and integer values by key.
//
// Every call and every completion happens on the main thread: a service that works on a
// thread of its own hands its answers over in Poll(), which the game calls once a frame.

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

// How a fetch's task ended. Tested in the order cancelled, faulted, completed.
enum class TaskOutcome { Canceled, Faulted, Completed };

// Times are seconds on the service's clock (the game's unscaled clock for the local service).
struct ConfigInfo {
    LastFetchStatus Status = LastFetchStatus::Failure;
    FetchFailureReason FailureReason = FetchFailureReason::Invalid;
    double ThrottledEndTime = 0.0;
    double FetchTime = 0.0;
};

class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    // Starts one fetch. Values cached for less than `cacheExpirationSeconds` are answered from
    // the cache; 0 always asks afresh. `done` runs once, from Poll().
    virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) = 0;
    // What the latest finished fetch reported.
    virtual ConfigInfo Info() const = 0;
    // Makes the fetched values the active ones; `done(true)` when that changed anything.
    virtual void ActivateAsync(std::function<void(bool)> done) = 0;
    // The active value of `key` as a 64-bit integer; empty when the key is not held, or is
    // held as something that is not a whole number in range.
    virtual std::optional<int64_t> GetLong(const std::string& key) const = 0;
    // Runs the completions that are due, on the calling (main) thread.
    virtual void Poll() {}
    // Seconds on the service's clock until Poll may have something to hand out: 0 while an
    // answer may come at any moment, infinite while none is owed.
    virtual double SecondsUntilAnswer() const { return std::numeric_limits<double>::infinity(); }
};

// Stands in while no service is installed: notes each request and answers only when a test
// finishes it, as a service that is never reached would not answer at all.
class RecordingRemoteConfig : public IRemoteConfig {
public:
    explicit RecordingRemoteConfig(CallLog& log) : m_Log(&log) {}
    void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) override;
    ConfigInfo Info() const override { return m_Info; }
    void ActivateAsync(std::function<void(bool)> done) override;
    std::optional<int64_t> GetLong(const std::string& key) const override;

    // Ends the oldest open fetch as `outcome`, reporting `info` from then on. False when none
    // was open.
    bool FinishFetch(TaskOutcome outcome, const ConfigInfo& info);
    // Ends the oldest open activation, after which `values` are the active ones.
    bool FinishActivate(std::vector<std::pair<std::string, int64_t>> values);
    size_t OpenFetches() const { return m_Fetches.size(); }
    void Clear();

private:
    CallLog* m_Log;
    ConfigInfo m_Info;
    std::vector<std::function<void(TaskOutcome)>> m_Fetches;
    std::vector<std::function<void(bool)>> m_Activations;
    std::vector<std::pair<std::string, int64_t>> m_Values;
};
