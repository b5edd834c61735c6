/*
 * Drives one fetch-and-activate cycle against the service until its values reach InterPacing.
 * Start takes the service and begins a fetch, and Update polls so that answers can arrive.
 * FetchComplete then either activates the fetched values or fetches again, and a successful
 * activation path ends in Apply. m_Applied closes the cycle: the following Update disables the
 * component, so polling and waking stop.
 */
#include "services/RemoteConfigManager.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/World.h"
#include "services/InterPacing.h"
#include "services/Services.h"

using engine::Log;

bool IsRemoteConfigLine(const std::string& m) {
    static constexpr const char* kExact[] = {"Fetching data...", "Fetch canceled.", "Fetch encountered an error.",
                                             "Fetch completed successfully!", "Latest Fetch call still pending.",
                                             "Fetch failed for unknown reason"};
    for (const char* line : kExact)
        if (m == line) return true;
    return m.starts_with("Fetch throttled until ") || m.starts_with("Remote data loaded and ready (") ||
           m.starts_with("Remote config: ");
}

std::string FormatServiceTime(double seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

RemoteConfigManager* RemoteConfigManager::Create(engine::World& world) {
    return world.CreateNode("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
}

void RemoteConfigManager::ResetPacing() { InterPacing::Current().Reset(); }

void RemoteConfigManager::Awake() {
    // A function-local static registers the reset once per process, however many managers wake.
    static const bool registered = [] {
        SingletonRegistry::Register(&RemoteConfigManager::ResetPacing);
        return true;
    }();
    (void)registered;
    MonoSingleton<RemoteConfigManager>::Awake();
}

void RemoteConfigManager::Start() {
    remoteConfigInstance = &Services::RemoteConfig();
    FetchDataAsync();
}

void RemoteConfigManager::Update() {
    // The service's answers arrive here, on the main thread. Once the values are in there is
    // nothing left to wait for.
    if (m_Applied) {
        SetEnabled(false);
        return;
    }
    if (!remoteConfigInstance) return;
    remoteConfigInstance->Poll();
    // A window at rest sleeps; it wakes for the service's next answer.
    GetWorld().WakeWithin(remoteConfigInstance->SecondsUntilAnswer());
}

void RemoteConfigManager::FetchDataAsync() {
    if (!remoteConfigInstance) return;
    Log::Info("Fetching data...");
    engine::Ref<RemoteConfigManager> self(this);
    remoteConfigInstance->FetchAsync(0.0, [self](TaskOutcome outcome) {
        // The Ref is asked again when the answer comes; if it yields null, the answer is dropped.
        if (RemoteConfigManager* manager = self.Get()) manager->FetchComplete(outcome);
    });
}

void RemoteConfigManager::FetchComplete(TaskOutcome fetchTask) {
    // The outcome only picks the log line. What happens next depends on the status in Info(), so a
    // Canceled outcome with a Success status still activates.
    switch (fetchTask) {
    case TaskOutcome::Canceled: Log::Info("Fetch canceled."); break;
    case TaskOutcome::Faulted: Log::Info("Fetch encountered an error."); break;
    case TaskOutcome::Completed: Log::Info("Fetch completed successfully!"); break;
    }
    if (!remoteConfigInstance) return;
    const ConfigInfo info = remoteConfigInstance->Info();
    switch (info.Status) {
    case LastFetchStatus::Success: {
        engine::Ref<RemoteConfigManager> self(this);
        // Activation answers through Poll, so the values are written on the main thread.
        remoteConfigInstance->ActivateAsync([self, info](bool) {
            // The activation's bool is ignored, so values reported as unchanged are applied too.
            // info is captured by value, which keeps this fetch's time for the log.
            if (RemoteConfigManager* manager = self.Get()) manager->Apply(info);
        });
        return;
    }
    case LastFetchStatus::Pending:
        Log::Info("Latest Fetch call still pending.");
        FetchDataAsync();
        return;
    case LastFetchStatus::Failure:
        if (info.FailureReason == FetchFailureReason::Throttled) {
            Log::Info("Fetch throttled until " + FormatServiceTime(info.ThrottledEndTime));
        } else if (info.FailureReason == FetchFailureReason::Error) {
            Log::Info("Fetch failed for unknown reason");
        }
        FetchDataAsync();
        return;
    }
}

void RemoteConfigManager::Apply(const ConfigInfo& info) {
    // Overlapping fetches could each end in an activation; only the first one writes the pacing
    // values.
    if (m_Applied) return;
    m_Applied = true;
    Log::Info("Remote data loaded and ready (last fetch time " + FormatServiceTime(info.FetchTime) + ").");
    InterPacing::Current().ApplyRemote(*remoteConfigInstance);
}
