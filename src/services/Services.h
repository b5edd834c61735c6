#pragma once
#include "infra/InterfaceRef.h"
#include "services/Analytics.h"
#include "services/CallLog.h"
#include "services/IAds.h"
#include "services/IHaptics.h"
#include "services/IRatePrompt.h"
#include "services/IRemoteConfig.h"
#include "services/ISound.h"

// The outside managers the game calls: sound, haptics, advertising, the rate prompt, the
// remote configuration and analytics. The app installs the real ones at start-up (not owned); until then, after
// Install(nullptr), and once an installed scene component is destroyed, a recording stand-in
// takes the calls, so calling code never has to ask whether a manager exists. Each game has
// its own slots and stand-ins, in its game context.
class Services {
public:
    Services() = delete;

    static ISound& Sound();
    static IHaptics& Haptics();
    static IAds& Ads();
    static IRatePrompt& RatePrompt();
    static IRemoteConfig& RemoteConfig();
    static IAnalytics& Analytics() { return ::Analytics::Service(); }
    static IWallClock& Clock();

    static void Install(ISound* sound);
    static void Install(IHaptics* haptics);
    static void Install(IAds* ads);
    static void Install(IRatePrompt* prompt);
    static void Install(IRemoteConfig* config);
    static void Install(IAnalytics* analytics) { ::Analytics::Install(analytics); }
    static void Install(IWallClock* clock);

    // The one log every stand-in notes into (the screens' stand-in too), so the order of
    // requests across managers can be read back.
    static CallLog& StandInLog();
    static RecordingAds& AdsStandIn();
    static RecordingRemoteConfig& RemoteConfigStandIn();

    // Every slot back to its stand-in and the log emptied. SingletonRegistry::ResetAll() runs it.
    static void Reset();
};
