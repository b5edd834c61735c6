#pragma once
#include <memory>
#include <string>

#include "engine/World.h"
#include "platform/remote/LocalRemoteConfig.h"

namespace platform {

// This build's remote configuration service for `address` (empty: none), on the world's
// unscaled clock, installed as the game's service for as long as the returned handle lives.
// The world must outlive every fetch, and the handle the world.
std::shared_ptr<LocalRemoteConfig> InstallRemoteConfig(engine::World& world, const std::string& address,
                                                       RemoteConfigOptions options = {});

} // namespace platform
