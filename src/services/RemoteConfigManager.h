#pragma once
#include <string>

#include "infra/MonoSingleton.h"
#include "services/IRemoteConfig.h"

// Fetches the two interstitial pacing values once per run and hands them to InterPacing. It
// starts fetching as soon as it starts and tries again at once after every failed or pending
// fetch; the service's throttling sets the pace. The values are written on the main thread,
// once the fetched values have been activated; nothing is kept for the next run.
class RemoteConfigManager : public MonoSingleton<RemoteConfigManager> {
public:
    // Makes the manager on its own node; it takes the installed service when it starts.
    static RemoteConfigManager* Create(engine::World& world);

    // The service's handle, taken when the component starts.
    IRemoteConfig* remoteConfigInstance = nullptr;

    // Starts one fetch; its continuation is FetchComplete.
    void FetchDataAsync();
    void FetchComplete(TaskOutcome fetchTask);

    // The values have been handed to InterPacing.
    bool Applied() const { return m_Applied; }

    // Back to the built-in pacing values (every run starts with them).
    static void ResetPacing();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Apply(const ConfigInfo& info);
    bool m_Applied = false;
};

// A line the manager or the service logs: its progress lines and "Remote config: ..." causes.
bool IsRemoteConfigLine(const std::string& message);

// "12.50 s": a time of the service's clock as the log shows it.
std::string FormatServiceTime(double seconds);
