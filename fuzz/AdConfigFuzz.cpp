// ads.json's reader on arbitrary text: a file is taken whole or refused with a cause, and what is
// taken always has the forms the mediation accepts and values in their ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "services/AdConfig.h"

using fuzzcheck::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<AdConfig> c = AdConfig::Parse(text, error);
    if (!c) {
        Require(!error.empty(), "a refused file says why");
        return 0;
    }
    Require(error.empty(), "a taken file has no error");
    Require(AdConfig::IsSdkKey(c->sdkKey), "the SDK key has its form");
    Require(!c->adPlatform.empty(), "the platform has a name");
    for (const AdFormatConfig* f : {&c->banner, &c->interstitial, &c->rewarded}) {
        Require(AdConfig::IsAdUnitId(f->adUnitId), "an ad unit id has its form");
        Require(f->fillRate >= 0.0f && f->fillRate <= 1.0f, "a fill rate is a share");
        Require(f->latency >= 0.0f && f->latency <= 600.0f, "a latency is in range");
        Require(f->revenue >= 0.0, "revenue is not negative");
        Require(!f->network.empty(), "a network has a name");
    }
    Require(c->rewardDuration >= 0.5f && c->interCloseDelay >= 0.5f, "the ads' timings are in range");
    return 0;
}
