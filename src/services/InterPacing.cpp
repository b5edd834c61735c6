/*
 * Overwrites the current game's two pacing values from the remote configuration, each key on its
 * own, so a missing key leaves just its own value as it was, and can put both built-in values
 * back.
 */
#include "services/InterPacing.h"

#include <optional>
#include <string>

#include "engine/Log.h"
#include "infra/GameContext.h"
#include "services/IRemoteConfig.h"

using engine::Log;

namespace {

void KeepBuiltIn(const char* key, const std::string& builtIn) {
    Log::Info(std::string("Remote config: no whole number for \"") + key + "\"; keeping " + builtIn);
}

} // namespace

InterPacing& InterPacing::Current() { return GameContext::Local<InterPacing>(); }

void InterPacing::ApplyRemote(const IRemoteConfig& config) {
    if (const std::optional<int64_t> gap = config.GetLong(kInterTimeKey)) {
        gapTimeInter = static_cast<float>(*gap);
        Log::Info("Remote config: gapTimeInter = " + std::to_string(*gap));
    } else {
        // The cast makes 70.0f appear in the log as 70, not 70.000000.
        KeepBuiltIn(kInterTimeKey, std::to_string(static_cast<int>(gapTimeInter)));
    }
    if (const std::optional<int64_t> passed = config.GetLong(kLevelPassedKey)) {
        // The level gate compares strictly: with 3 stored here, it first opens at 4 passed levels.
        levelPassedToShowInter = static_cast<int32_t>(*passed);
        Log::Info("Remote config: levelPassedToShowInter = " + std::to_string(levelPassedToShowInter));
    } else {
        KeepBuiltIn(kLevelPassedKey, std::to_string(levelPassedToShowInter));
    }
}

void InterPacing::Reset() {
    gapTimeInter = kBuiltInGapTimeInter;
    levelPassedToShowInter = kBuiltInLevelPassedToShowInter;
}
