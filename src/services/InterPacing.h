#pragma once
#include <cstdint>

class IRemoteConfig;

// When an interstitial may show, in one place: the two pacing values, their remote override
// and the two gates that read them. Each game has its own (Current(), the one of the game
// context current on this thread); both values start at their built-in values, and the remote
// configuration may overwrite them once it has been fetched and activated.
struct InterPacing {
    static constexpr const char* kInterTimeKey = "Inter_Time";
    static constexpr const char* kLevelPassedKey = "LevelPassedToShowInter";
    static constexpr float kBuiltInGapTimeInter = 70.0f;
    static constexpr int32_t kBuiltInLevelPassedToShowInter = 5;

    // The pacing of the game running on this thread.
    static InterPacing& Current();

    // Seconds after an interstitial or a rewarded ad before the next interstitial may show.
    float gapTimeInter = kBuiltInGapTimeInter;
    // Interstitials start once more levels than this are passed.
    int32_t levelPassedToShowInter = kBuiltInLevelPassedToShowInter;

    // The level gate: a player who has passed this many levels may be shown an interstitial.
    bool LevelGateOpen(int32_t levelsPassed) const { return levelsPassed > levelPassedToShowInter; }
    // The time gate: how long a shown ad closes the gate, from the value configured now.
    float TimeGateSeconds() const { return gapTimeInter; }

    // Takes the service's activated values; a key without a whole number keeps the value it
    // has, and says so in the log. No range check: the values are taken as they come.
    void ApplyRemote(const IRemoteConfig& config);
    // Back to the built-in values (every game starts with them).
    void Reset();
};
