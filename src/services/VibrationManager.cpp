/*
 * Turns vibration types into rumbles on a haptics device. PlayVibrationByType checks the player's
 * setting, then sends a preset as one pulse or looks up a clip in ListDatas and hands it to
 * PlayClip, which spreads the pulses over time. Create fills that list from BuiltinClips, while
 * Awake installs the manager as the haptics service.
 */
#include "services/VibrationManager.h"

#include "engine/World.h"
#include "progress/PlayerData.h"
#include "services/Services.h"

using namespace engine;

void RecordingHapticsDevice::Rumble(float strength, float seconds) {
    World* world = World::Current();
    // Without a current world the buzz is stamped 0.
    buzzes.push_back({world ? world->UnscaledTime() : 0.0, strength, seconds});
}

VibrationManager* VibrationManager::Create(World& world, PlayerData* settings, IHapticsDevice* device) {
    auto* manager = world.CreateNode("VibrationManager")->AddComponent<VibrationManager>();
    manager->settings = settings;
    manager->device = device;
    const auto& clips = BuiltinClips();
    for (size_t i = 0; i < clips.size(); ++i) {
        // The clip's position gives its type: index 0, "carillon", becomes type 1. Reordering
        // BuiltinClips would therefore attach clips to the wrong types. The stored pointers stay
        // valid because the list is a static constant.
        manager->ListDatas.push_back({static_cast<VIBRATION_TYPE>(i + 1), &clips[i]});
    }
    return manager;
}

void VibrationManager::Awake() {
    MonoSingleton<VibrationManager>::Awake();
    // A second manager leaves the installed haptics service as it is.
    if (Instance() != this) return;
    Services::Install(static_cast<IHaptics*>(this));
}

// A type without a preset gets a pulse of zero strength and length.
HapticPulse VibrationManager::Preset(VIBRATION_TYPE type) {
    switch (type) {
    case VIBRATION_TYPE::SELECTION: return {0.2f, 0.02f, 0.0f};
    case VIBRATION_TYPE::SUCCESS: return {0.6f, 0.15f, 0.0f};
    case VIBRATION_TYPE::WARNING: return {0.7f, 0.2f, 0.0f};
    case VIBRATION_TYPE::FAILURE: return {0.9f, 0.3f, 0.0f};
    case VIBRATION_TYPE::RIGID: return {0.8f, 0.03f, 0.0f};
    case VIBRATION_TYPE::SOFT: return {0.3f, 0.06f, 0.0f};
    case VIBRATION_TYPE::LIGHT: return {0.25f, 0.03f, 0.0f};
    case VIBRATION_TYPE::MEDIUM: return {0.5f, 0.05f, 0.0f};
    case VIBRATION_TYPE::HEAVY: return {1.0f, 0.08f, 0.0f};
    default: return {0.0f, 0.0f, 0.0f};
    }
}

const std::vector<HapticClip>& VibrationManager::BuiltinClips() {
    static const std::vector<HapticClip> clips = {
        {"carillon", {{0.4f, 0.05f, 0.08f}, {0.5f, 0.05f, 0.08f}, {0.6f, 0.08f, 0.0f}}},
        {"dice", {{0.5f, 0.02f, 0.04f}, {0.4f, 0.02f, 0.06f}, {0.3f, 0.02f, 0.0f}}},
        {"drumsloop", {{0.8f, 0.04f, 0.12f}, {0.4f, 0.03f, 0.12f}, {0.8f, 0.04f, 0.0f}}},
        {"game_over", {{0.9f, 0.2f, 0.1f}, {0.6f, 0.3f, 0.0f}}},
        {"heart_beat", {{0.7f, 0.06f, 0.1f}, {0.5f, 0.05f, 0.0f}}},
        {"laser", {{0.6f, 0.25f, 0.0f}}},
        {"power_off", {{0.8f, 0.1f, 0.05f}, {0.5f, 0.1f, 0.05f}, {0.2f, 0.15f, 0.0f}}},
        {"reload", {{0.5f, 0.03f, 0.1f}, {0.7f, 0.05f, 0.0f}}},
        {"teleport", {{0.3f, 0.1f, 0.02f}, {0.6f, 0.1f, 0.02f}, {0.9f, 0.1f, 0.0f}}},
    };
    return clips;
}

void VibrationManager::PlayVibrationByType(VIBRATION_TYPE _type) {
    // Only a setting of exactly 1 vibrates; missing settings mean silence.
    if (!settings || settings->Vibration() != 1) return;
    if (IsPreset(_type)) {
        const HapticPulse p = Preset(_type);
        if (device) device->Rumble(p.strength, p.seconds);
        return;
    }
    if (ListDatas.empty()) return;
    // A type not in the list falls back to the first entry, which is "carillon" in the list Create
    // builds.
    const VibrationData* entry = &ListDatas.front();
    for (const VibrationData& d : ListDatas) {
        if (d._type == _type) {
            entry = &d;
            break;
        }
    }
    if (entry->Clip) PlayClip(*entry->Clip);
}

void VibrationManager::PlayDefault() {
    if (device) device->Rumble(kDefaultPulse.strength, kDefaultPulse.seconds);
}

void VibrationManager::PlayClip(const HapticClip& clip) {
    if (!device) return;
    // Each pulse in turn, on real time; a manager that goes away takes its pending pulses along.
    float at = 0.0f;
    IHapticsDevice* d = device;
    for (const HapticPulse& p : clip.pulses) {
        // at is the pulse's start, the sum of the lengths and gaps before it. For "carillon" each
        // of the first two pulses adds 0.05 + 0.08, so the starts are 0, 0.13 and 0.26 s. The
        // first pulse goes out at once, without a timer.
        if (at <= 0.0f) {
            d->Rumble(p.strength, p.seconds);
        } else {
            // Device pointer and pulse are captured by value, so the clip need not outlive this
            // call, but the device must outlive the pending pulses. Nothing cancels an earlier
            // clip: two played close together interleave.
            GetWorld().DelayedCall(at, [d, p] { d->Rumble(p.strength, p.seconds); }).SetLink(this);
        }
        at += p.seconds + p.gap;
    }
}
