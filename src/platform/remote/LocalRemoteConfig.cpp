/*
 * Queues the answers to fetch and activate requests and hands them to their callbacks from Poll,
 * so no callback runs inside the request that made it. FetchAsync either queues an answer at once
 * or starts the fetcher and keeps the callback in m_RunningDone; Poll later takes the document,
 * and Finish parses it and queues the result. New values land in m_Fetched and reach GetLong
 * through m_Active once an activation is delivered.
 */
#include "platform/remote/LocalRemoteConfig.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace platform {

LocalRemoteConfig::LocalRemoteConfig(RemoteConfigOptions options, Clock now, std::unique_ptr<IDocumentFetcher> fetcher)
    : m_Options(std::move(options)), m_Now(std::move(now)), m_Fetcher(std::move(fetcher)) {
    if (!m_Options.address.empty()) m_Address = ParseRemoteAddress(m_Options.address, &m_AddressError);
}

LocalRemoteConfig::~LocalRemoteConfig() = default;

// The loop starts at 1, so the first failure still waits the minimum and doubling begins with the
// second. With 2 and 60 seconds, two failures give 4, five give 32, and six reach 64, which the
// final min cuts to 60.
double LocalRemoteConfig::IntervalSeconds() const {
    double interval = m_Options.minIntervalSeconds;
    for (int i = 1; i < m_FailuresInRow && interval < m_Options.maxIntervalSeconds; ++i) interval *= 2.0;
    return std::min(interval, m_Options.maxIntervalSeconds);
}

// Reads the counters as they stand, so callers update m_FailuresInRow and m_LastSuccess first;
// otherwise the times would describe the previous fetch. The throttle counts from the start of the
// attempt, not its end.
ConfigInfo LocalRemoteConfig::Reported(LastFetchStatus status, FetchFailureReason reason) const {
    ConfigInfo info;
    info.Status = status;
    info.FailureReason = reason;
    info.ThrottledEndTime = m_Attempted ? m_LastAttempt + IntervalSeconds() : 0.0;
    info.FetchTime = m_HaveSuccess ? m_LastSuccess : 0.0;
    return info;
}

void LocalRemoteConfig::LogCause(const std::string& cause) {
    // Every try logs its outcome; why it failed is said once per run.
    if (std::find(m_SaidCauses.begin(), m_SaidCauses.end(), cause) != m_SaidCauses.end()) return;
    if (m_SaidCauses.size() < 32) m_SaidCauses.push_back(cause);
    engine::Log::Warning("Remote config: " + cause);
}

void LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) {
    const double now = m_Now();
    Answer answer;
    answer.fetched = std::move(done);
    answer.due = now;
    if (m_Running) {
        answer.outcome = TaskOutcome::Completed;
        answer.info = Reported(LastFetchStatus::Pending, FetchFailureReason::Invalid);
        // By its time this answer is already due; the flag alone holds it back until Finish clears
        // it.
        answer.afterRunning = true;
        m_Answers.push_back(std::move(answer));
        return;
    }
    // A cached answer leaves m_LastAttempt alone, so it does not extend the throttle. An
    // expiration of 0 skips this branch.
    if (m_HaveSuccess && cacheExpirationSeconds > 0.0 && now - m_LastSuccess < cacheExpirationSeconds) {
        answer.outcome = TaskOutcome::Completed;
        answer.info = Reported(LastFetchStatus::Success, FetchFailureReason::Invalid);
        m_Answers.push_back(std::move(answer));
        return;
    }
    // After an attempt at 10 with an interval of 2, a request at 11 is refused and its answer
    // falls due at 12.
    if (m_Attempted && now < m_LastAttempt + IntervalSeconds()) {
        answer.outcome = TaskOutcome::Faulted;
        answer.info = Reported(LastFetchStatus::Failure, FetchFailureReason::Throttled);
        answer.due = answer.info.ThrottledEndTime;
        m_Answers.push_back(std::move(answer));
        return;
    }
    // Set before the address is checked, so a fetch that cannot even start is throttled like one
    // that failed to read.
    m_Attempted = true;
    m_LastAttempt = now;
    std::string cause;
    if (m_Options.address.empty()) {
        cause = "no address is configured; the built-in values stay";
    } else if (!m_Address) {
        cause = m_AddressError + "; the built-in values stay";
    } else if (!m_Fetcher) {
        cause = "this build cannot read " + engine::Quoted(m_Options.address) + "; the built-in values stay";
    }
    if (!cause.empty()) {
        ++m_FailuresInRow;
        LogCause(cause);
        answer.outcome = TaskOutcome::Faulted;
        answer.info = Reported(LastFetchStatus::Failure, FetchFailureReason::Invalid);
        m_Answers.push_back(std::move(answer));
        return;
    }
    m_Running = true;
    m_RunningDone = std::move(answer.fetched);
    m_Fetcher->Start(*m_Address, m_Options.timeoutSeconds, m_Options.maxBytes);
}

// The values are swapped when Poll delivers this answer, not here, so it takes whatever has been
// fetched by then.
void LocalRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    Answer answer;
    answer.activated = std::move(done);
    answer.due = m_Now();
    m_Answers.push_back(std::move(answer));
}

std::optional<int64_t> LocalRemoteConfig::GetLong(const std::string& key) const {
    const auto it = m_Active.find(key);
    if (it == m_Active.end()) return std::nullopt;
    return it->second;
}

bool LocalRemoteConfig::ParseDocument(const std::string& body, std::unordered_map<std::string, int64_t>& values,
                                      std::vector<std::string>& skipped, std::string& cause) {
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) {
        cause = "is not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        cause = "is JSON but not an object of values";
        return false;
    }
    values.clear();
    skipped.clear();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        // Unsigned is tested first because is_number_integer is also true for unsigned numbers.
        // 9223372036854775807 is kept; 9223372036854775808 would turn negative in the cast, so it
        // drops through to the skipped list. 3.0 parses as a float and is skipped too.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                values[it.key()] = static_cast<int64_t>(u);
                continue;
            }
        } else if (v.is_number_integer()) {
            values[it.key()] = v.get<int64_t>();
            continue;
        }
        skipped.push_back(it.key());
    }
    return true;
}

void LocalRemoteConfig::Failed(FetchFailureReason reason, const std::string& cause) {
    ++m_FailuresInRow;
    LogCause(cause);
    Answer answer;
    answer.outcome = TaskOutcome::Faulted;
    answer.info = Reported(LastFetchStatus::Failure, reason);
    answer.due = m_Now();
    answer.fetched = std::move(m_RunningDone);
    m_Answers.push_back(std::move(answer));
}

void LocalRemoteConfig::Finish(FetchedDocument document) {
    m_Running = false;
    const std::string where = engine::Quoted(m_Options.address);
    // Either outcome below appends exactly one answer, so this index is its position: with A and B
    // waiting it is 2, and the rotate turns A, B, F into F, A, B.
    const size_t firstPending = m_Answers.size();
    if (!document.ok) {
        Failed(FetchFailureReason::Error, where + ": " + document.cause + "; the built-in values stay");
    } else {
        std::unordered_map<std::string, int64_t> values;
        std::vector<std::string> skipped;
        std::string cause;
        if (!ParseDocument(document.body, values, skipped, cause)) {
            Failed(FetchFailureReason::Error, where + " " + cause + "; the built-in values stay");
        } else {
            for (const std::string& key : skipped)
                LogCause(where + ": " + engine::Quoted(key) +
                         " is not a whole number in the range of a 64-bit integer; it is left out");
            m_FailuresInRow = 0;
            m_HaveSuccess = true;
            m_LastSuccess = m_Now();
            m_Fetched = std::move(values);
            m_FetchedFresh = true;
            Answer answer;
            answer.outcome = TaskOutcome::Completed;
            answer.info = Reported(LastFetchStatus::Success, FetchFailureReason::Invalid);
            answer.due = m_Now();
            answer.fetched = std::move(m_RunningDone);
            m_Answers.push_back(std::move(answer));
        }
    }
    // The fetch's own answer goes first, then those that were told to wait for it.
    std::rotate(m_Answers.begin(), m_Answers.begin() + static_cast<std::ptrdiff_t>(firstPending), m_Answers.end());
    for (Answer& a : m_Answers) a.afterRunning = false;
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
    m_RunningDone = nullptr;
}

void LocalRemoteConfig::Poll() {
    if (m_Running && m_Fetcher) {
        // Finish runs before the time is read below, so with a clock that never steps back its
        // answer goes out in this same Poll.
        if (std::optional<FetchedDocument> document = m_Fetcher->Take()) Finish(std::move(*document));
    }
    if (m_Answers.empty()) return;
    const double now = m_Now();
    // Only what is due now: what the callbacks ask for in turn waits for the next Poll.
    std::vector<Answer> due;
    auto keep = m_Answers.begin();
    for (auto it = m_Answers.begin(); it != m_Answers.end(); ++it) {
        if (!it->afterRunning && it->due <= now) {
            due.push_back(std::move(*it));
        } else {
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
    }
    m_Answers.erase(keep, m_Answers.end());
    // Callbacks run from the separate list because they may call FetchAsync or ActivateAsync,
    // which append to m_Answers and could invalidate iterators into it.
    for (Answer& a : due) {
        if (a.activated) {
            // False when the fetched values equal the active ones, and for a second activation
            // with no new fetch between.
            const bool changed = m_FetchedFresh && m_Fetched != m_Active;
            if (m_FetchedFresh) m_Active = m_Fetched;
            m_FetchedFresh = false;
            a.activated(changed);
            continue;
        }
        // Set just before the callback, so Info() called inside it describes this very fetch.
        m_Info = a.info;
        if (a.fetched) a.fetched(a.outcome);
    }
}

double LocalRemoteConfig::SecondsUntilAnswer() const {
    if (m_Running) return 0.0;
    double best = std::numeric_limits<double>::infinity();
    if (m_Answers.empty()) return best;
    const double now = m_Now();
    // Answers marked afterRunning need no special case: Finish has cleared the mark by the time
    // m_Running is false.
    for (const Answer& a : m_Answers) best = std::min(best, std::max(0.0, a.due - now));
    return best;
}

void LocalRemoteConfig::WaitForFetch() {
    if (m_Running && m_Fetcher) m_Fetcher->Wait(m_Options.timeoutSeconds + 1.0);
}

} // namespace platform
