/*
 * Builds the service with the default fetcher, puts it in the game's service slot, and returns a
 * handle whose deleter empties the slot and frees the service.
 */
#include "platform/remote/RemoteConfigService.h"

#include "services/Services.h"

namespace platform {

std::shared_ptr<LocalRemoteConfig> InstallRemoteConfig(engine::World& world, const std::string& address,
                                                       RemoteConfigOptions options) {
    options.address = address;
    engine::World* clock = &world;
    auto* service = new LocalRemoteConfig(
        std::move(options), [clock] { return clock->UnscaledTime(); }, MakeDocumentFetcher());
    Services::Install(static_cast<IRemoteConfig*>(service));
    return std::shared_ptr<LocalRemoteConfig>(service, [](LocalRemoteConfig* s) {
        // Out of the slot first, so nothing reaches a service that is gone.
        if (&Services::RemoteConfig() == s) Services::Install(static_cast<IRemoteConfig*>(nullptr));
        delete s;
    });
}

} // namespace platform
