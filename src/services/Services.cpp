#include "services/Services.h"

#include <cstdio>

#include "infra/GameContext.h"
#include "infra/MonoSingleton.h"
#include "services/AnalyticsManager.h"

namespace {

struct Slots {
    CallLog log;
    RecordingSound sound{log};
    RecordingHaptics haptics{log};
    RecordingAds ads{log};
    RecordingRatePrompt rate{log};
    FixedClock clock;
    RecordingRemoteConfig remote{log};
    InterfaceRef<ISound> installedSound;
    InterfaceRef<IHaptics> installedHaptics;
    InterfaceRef<IAds> installedAds;
    InterfaceRef<IRatePrompt> installedRate;
    InterfaceRef<IWallClock> installedClock;
    InterfaceRef<IRemoteConfig> installedRemote;
};

// The first use also registers Services::Reset, once per process, though the slots themselves
// belong to the current game context.
Slots& State() {
    Slots& slots = GameContext::Local<Slots>();
    static const bool registered = [] {
        SingletonRegistry::Register(&Services::Reset);
        return true;
    }();
    (void)registered;
    return slots;
}

// A caller that keeps the returned reference keeps this choice: a later Install does not redirect
// it.
template <class I, class StandIn>
I& Pick(const InterfaceRef<I>& installed, StandIn& standIn) {
    if (I* real = installed.Get()) return *real;
    return standIn;
}

} // namespace

ISound& Services::Sound() { return Pick(State().installedSound, State().sound); }
IHaptics& Services::Haptics() { return Pick(State().installedHaptics, State().haptics); }
IAds& Services::Ads() { return Pick(State().installedAds, State().ads); }
IRatePrompt& Services::RatePrompt() { return Pick(State().installedRate, State().rate); }
IWallClock& Services::Clock() { return Pick(State().installedClock, State().clock); }
IRemoteConfig& Services::RemoteConfig() { return Pick(State().installedRemote, State().remote); }

void Services::Install(ISound* sound) { State().installedSound = InterfaceRef<ISound>(sound); }
void Services::Install(IHaptics* haptics) { State().installedHaptics = InterfaceRef<IHaptics>(haptics); }
void Services::Install(IAds* ads) { State().installedAds = InterfaceRef<IAds>(ads); }
void Services::Install(IRatePrompt* prompt) { State().installedRate = InterfaceRef<IRatePrompt>(prompt); }
void Services::Install(IWallClock* clock) { State().installedClock = InterfaceRef<IWallClock>(clock); }
void Services::Install(IRemoteConfig* config) { State().installedRemote = InterfaceRef<IRemoteConfig>(config); }

CallLog& Services::StandInLog() { return State().log; }
RecordingAds& Services::AdsStandIn() { return State().ads; }
RecordingRemoteConfig& Services::RemoteConfigStandIn() { return State().remote; }

void Services::Reset() {
    Slots& s = State();
    s.installedSound = {};
    s.installedHaptics = {};
    s.installedAds = {};
    s.installedRate = {};
    s.installedClock = {};
    s.clock.Set(0);
    s.installedRemote = {};
    s.ads.Clear();
    s.remote.Clear();
    s.log.Clear();
    AnalyticsManager::Reset();
}

void RecordingSound::PlaySound(std::string_view clip, float volumeFactor) {
    char factor[32];
    // The leading space separates the clip from its factor: a clip "yes" at 0.5 is noted as "yes
    // 0.5", and at 1.0 as "yes 1".
    std::snprintf(factor, sizeof factor, " %g", static_cast<double>(volumeFactor));
    m_Log->Note("PlaySound", std::string(clip) + factor);
}

void RecordingRemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) {
    char detail[32];
    std::snprintf(detail, sizeof detail, "%g", cacheExpirationSeconds);
    m_Log->Note("FetchAsync", detail);
    m_Fetches.push_back(std::move(done));
}

void RecordingRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    m_Log->Note("ActivateAsync");
    m_Activations.push_back(std::move(done));
}

// Nothing found gives nullopt, which a caller can tell from a stored 0. With duplicate keys the
// first one wins.
std::optional<int64_t> RecordingRemoteConfig::GetLong(const std::string& key) const {
    for (const auto& [name, value] : m_Values)
        if (name == key) return value;
    return std::nullopt;
}

// Answers the oldest waiting fetch; false means none was waiting.
bool RecordingRemoteConfig::FinishFetch(TaskOutcome outcome, const ConfigInfo& info) {
    if (m_Fetches.empty()) return false;
    // Taken out of the queue before it is called, because a continuation may fetch again, as
    // RemoteConfigManager does after a failure, and so push into m_Fetches while it runs. m_Info
    // is also set first, ready for the continuation.
    std::function<void(TaskOutcome)> done = std::move(m_Fetches.front());
    m_Fetches.erase(m_Fetches.begin());
    m_Info = info;
    if (done) done(outcome);
    return true;
}

bool RecordingRemoteConfig::FinishActivate(std::vector<std::pair<std::string, int64_t>> values) {
    if (m_Activations.empty()) return false;
    std::function<void(bool)> done = std::move(m_Activations.front());
    m_Activations.erase(m_Activations.begin());
    // Compared before values is moved away. The comparison follows order, so the same pairs
    // rearranged count as a change. The new list replaces the old one whole; keys it lacks are
    // gone.
    const bool changed = values != m_Values;
    m_Values = std::move(values);
    if (done) done(changed);
    return true;
}

void RecordingRemoteConfig::Clear() {
    m_Info = {};
    m_Fetches.clear();
    m_Activations.clear();
    m_Values.clear();
}

const char* VibrationName(VIBRATION_TYPE type) {
    static constexpr const char* kNames[] = {"CARILLON", "DICE",    "DRUMSLOOP", "GAME_OVER", "HEART_BEAT", "LASER",
                                             "POWER_OFF", "RELOAD", "TELEPORT",  "SELECTION", "SUCCESS",    "WARNING",
                                             "FAILURE",  "RIGID",   "SOFT",      "LIGHT",     "MEDIUM",     "HEAVY"};
    const auto value = static_cast<int32_t>(type);
    // Names are listed in enum order starting at 1: value 4 reads kNames[3], "GAME_OVER", while 0
    // or 19 gives "UNKNOWN". A new type needs both its name in place and a higher upper bound.
    return value >= 1 && value <= 18 ? kNames[value - 1] : "UNKNOWN";
}
