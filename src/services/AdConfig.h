#pragma once
#include <optional>
#include <string>
#include <string_view>

// Everything about advertising that is configuration rather than code: the mediation's SDK key,
// the three ad unit ids, the name reported as the ad platform, and how the local mediation
// behaves (how long a load takes, how often it fills, what an impression pays). Read from
// "ads.json" in the data folder; any field left out keeps its default.
struct AdFormatConfig {
    std::string adUnitId;
    float latency = 1.0f;  // seconds from a load request to its answer
    float fillRate = 1.0f; // the share of loads that come back with an ad, 0 to 1
    double revenue = 0.0;  // what one impression pays, in US dollars
    std::string network;   // the network named as the filler
};

struct AdConfig {
    static constexpr const char* kFileName = "ads.json";
    static constexpr size_t kSdkKeyLength = 86;
    static constexpr size_t kAdUnitIdLength = 16;

    std::string sdkKey;
    std::string adPlatform;
    bool testMode = false; // open the mediation's debugging screen once it is up
    AdFormatConfig banner, interstitial, rewarded;
    float bannerHeight = 150.0f;   // in screen-layout units across the 1080-wide design
    float interCloseDelay = 3.0f;  // seconds before an interstitial can be closed
    float rewardDuration = 15.0f;  // seconds a rewarded video plays

    // The game's own values, used when there is no file or it cannot be used.
    static AdConfig Defaults();

    // The configuration a file's text describes, over the defaults. A text that is not JSON, has
    // a field of the wrong type or out of range, or an unknown field gives nullopt and `error`
    // says which; nothing of it is taken then.
    static std::optional<AdConfig> Parse(std::string_view text, std::string& error);

    // What the game runs with: the defaults when `text` is absent (no file), else the parsed
    // file; a file that cannot be used logs one warning naming `origin` and gives the defaults.
    static AdConfig Read(const std::optional<std::string>& text, const std::string& origin);

    // The forms the mediation accepts.
    static bool IsSdkKey(std::string_view key);
    static bool IsAdUnitId(std::string_view id);
};
