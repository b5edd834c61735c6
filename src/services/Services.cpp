#include "services/Services.h"

#include <cstdio>

#include "infra/MonoSingleton.h"
#include "services/AnalyticsManager.h"

namespace {

struct Slots {
    CallLog log;
    RecordingSound sound{log};
    RecordingHaptics haptics{log};
    RecordingAds ads{log};
    RecordingRatePrompt rate{log};
    InterfaceRef<ISound> installedSound;
    InterfaceRef<IHaptics> installedHaptics;
    InterfaceRef<IAds> installedAds;
    InterfaceRef<IRatePrompt> installedRate;
};

Slots& State() {
    static Slots slots;
    static const bool registered = [] {
        SingletonRegistry::Register(&Services::Reset);
        return true;
    }();
    (void)registered;
    return slots;
}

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

void Services::Install(ISound* sound) { State().installedSound = InterfaceRef<ISound>(sound); }
void Services::Install(IHaptics* haptics) { State().installedHaptics = InterfaceRef<IHaptics>(haptics); }
void Services::Install(IAds* ads) { State().installedAds = InterfaceRef<IAds>(ads); }
void Services::Install(IRatePrompt* prompt) { State().installedRate = InterfaceRef<IRatePrompt>(prompt); }

CallLog& Services::StandInLog() { return State().log; }
RecordingAds& Services::AdsStandIn() { return State().ads; }

void Services::Reset() {
    Slots& s = State();
    s.installedSound = {};
    s.installedHaptics = {};
    s.installedAds = {};
    s.installedRate = {};
    s.ads.Clear();
    s.log.Clear();
    AnalyticsManager::Reset();
}

void RecordingSound::PlaySound(std::string_view clip, float volumeFactor) {
    char factor[32];
    std::snprintf(factor, sizeof factor, " %g", static_cast<double>(volumeFactor));
    m_Log->Note("PlaySound", std::string(clip) + factor);
}

const char* VibrationName(VIBRATION_TYPE type) {
    static constexpr const char* kNames[] = {"CARILLON", "DICE",    "DRUMSLOOP", "GAME_OVER", "HEART_BEAT", "LASER",
                                             "POWER_OFF", "RELOAD", "TELEPORT",  "SELECTION", "SUCCESS",    "WARNING",
                                             "FAILURE",  "RIGID",   "SOFT",      "LIGHT",     "MEDIUM",     "HEAVY"};
    const auto value = static_cast<int32_t>(type);
    return value >= 1 && value <= 18 ? kNames[value - 1] : "UNKNOWN";
}
