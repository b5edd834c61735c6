/*
 * Checks the accepted forms of ad keys and the reading of an ad configuration from JSON text. Read
 * is given the text, or nothing, and a file name for its messages; the tests compare its result
 * with Defaults and look for warnings in the global log. That log is shared, so tests that count
 * warnings clear it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "services/AdConfig.h"

namespace {

// The comparison adds 1 for a warning and 0 for other entries, over the whole log since the last
// Clear.
int Warnings() {
    int n = 0;
    for (const engine::LogEntry& e : engine::Log::Entries()) n += e.level == engine::LogLevel::Warning;
    return n;
}

TEST(AdConfig, TheDefaultsHaveTheFormsTheMediationAccepts) {
    const AdConfig c = AdConfig::Defaults();
    EXPECT_TRUE(AdConfig::IsSdkKey(c.sdkKey));
    for (const AdFormatConfig* f : {&c.banner, &c.interstitial, &c.rewarded}) EXPECT_TRUE(AdConfig::IsAdUnitId(f->adUnitId));
    EXPECT_NE(c.banner.adUnitId, c.interstitial.adUnitId);
    EXPECT_NE(c.interstitial.adUnitId, c.rewarded.adUnitId);
    EXPECT_EQ(c.rewardDuration, 15.0f);

    const std::string key(86, 'a');
    EXPECT_TRUE(AdConfig::IsSdkKey(key));
    EXPECT_FALSE(AdConfig::IsSdkKey(key.substr(1)));
    // Back at 86 characters, so it is the dash that gets refused here; the line before fails on
    // its length of 85.
    EXPECT_FALSE(AdConfig::IsSdkKey(key.substr(1) + "-"));
    EXPECT_TRUE(AdConfig::IsAdUnitId("0123456789abcdef"));
    EXPECT_FALSE(AdConfig::IsAdUnitId("0123456789ABCDEF"));
    // Sixteen characters, but g is no hexadecimal digit. The next one has valid digits and is one
    // short.
    EXPECT_FALSE(AdConfig::IsAdUnitId("0123456789abcdeg"));
    EXPECT_FALSE(AdConfig::IsAdUnitId("0123456789abcde"));
}

TEST(AdConfig, AFileOverridesWhatItNamesAndKeepsTheRest) {
    engine::Log::Clear();
    const AdConfig c = AdConfig::Read(std::string(R"({
        "sdkKey": ")" + std::string(86, 'K') + R"(",
        "rewarded": {"fillRate": 0, "latency": 2.5, "duration": 4},
        "interstitial": {"adUnitId": "00000000000000ff", "closeDelay": 1}
    })"), "ads.json");
    EXPECT_EQ(Warnings(), 0);
    EXPECT_EQ(c.sdkKey, std::string(86, 'K'));
    // Zero is a value that was given, not a missing one, so the default of 1 must not replace it.
    EXPECT_EQ(c.rewarded.fillRate, 0.0f);
    EXPECT_EQ(c.rewarded.latency, 2.5f);
    // The duration is nested under "rewarded" in the file but lands in a field of the
    // configuration itself, as closeDelay does below.
    EXPECT_EQ(c.rewardDuration, 4.0f);
    EXPECT_EQ(c.rewarded.adUnitId, AdConfig::Defaults().rewarded.adUnitId);
    EXPECT_EQ(c.interstitial.adUnitId, "00000000000000ff");
    EXPECT_EQ(c.interCloseDelay, 1.0f);
    EXPECT_EQ(c.banner.fillRate, 1.0f);
    // No file: the defaults, quietly.
    EXPECT_EQ(AdConfig::Read(std::nullopt, "ads.json").sdkKey, AdConfig::Defaults().sdkKey);
    EXPECT_EQ(Warnings(), 0);
}

TEST(AdConfig, AFileThatCannotBeUsedIsNamedInOneWarningAndChangesNothing) {
    const struct {
        const char* text;
        // A fragment that the warning has to contain, mostly the path of the offending field and
        // the rule it broke.
        const char* says;
    } cases[] = {
        {"", "not valid JSON"},
        {"{\"banner\": {\"fillRate\": 1}", "not valid JSON"},
        {"[1, 2]", "should be a JSON object"},
        {R"({"sdkKey": "short"})", "/sdkKey should be 86 letters"},
        {R"({"sdkKey": 86})", "/sdkKey should be a string"},
        {R"({"banner": {"adUnitId": "0123456789ABCDEF"}})", "/banner/adUnitId should be 16 lowercase"},
        {R"({"interstitial": {"fillRate": 1.5}})", "/interstitial/fillRate should be from 0 to 1"},
        {R"({"rewarded": {"latency": -1}})", "/rewarded/latency should be from 0"},
        {R"({"rewarded": {"duration": 0}})", "/rewarded/duration should be from 0.5"},
        {R"({"rewarded": {"closeDelay": 2}})", "/rewarded/closeDelay is not a known field"},
        {R"({"rewardDuration": 2})", "/rewardDuration is not a known field"},
        {R"({"banner": []})", "/banner should be an object"},
        {R"({"testMode": "yes"})", "/testMode should be true or false"},
        {R"({"rewarded": {"fillRate": 0}, "adPlatform": ""})", "/adPlatform should be a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Log::Clear();
        const AdConfig read = AdConfig::Read(std::string(c.text), "/data/ads.json");
        // Stops here if nothing was logged, since back() needs an entry.
        ASSERT_EQ(Warnings(), 1);
        const std::string& line = engine::Log::Entries().back().message;
        EXPECT_NE(line.find("/data/ads.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        // The last case matters most: its fillRate of 0 is valid, but the bad adPlatform beside it
        // makes the whole file void, so 1 has to come back.
        EXPECT_EQ(read.rewarded.fillRate, 1.0f) << "part of a bad file was taken";
        EXPECT_EQ(read.adPlatform, AdConfig::Defaults().adPlatform);
    }
}

} // namespace
