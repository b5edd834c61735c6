#pragma once
#include <string>
#include <vector>

#include "infra/MonoSingleton.h"
#include "services/IHaptics.h"

class PlayerData;

// One buzz of a pattern: how strong (0 to 1), how long, and the pause before the next.
struct HapticPulse {
    float strength = 0.5f;
    float seconds = 0.05f;
    float gap = 0.0f;
};

// A haptic clip: a short pattern of pulses.
struct HapticClip {
    std::string name;
    std::vector<HapticPulse> pulses;
};

struct VibrationData {
    VIBRATION_TYPE _type = VIBRATION_TYPE::CARILLON;
    const HapticClip* Clip = nullptr;
};

// What buzzes: a game controller's rumble on the desktop, the phone's motor in a browser.
class IHapticsDevice {
public:
    virtual ~IHapticsDevice() = default;
    virtual void Rumble(float strength, float seconds) = 0;
};

// Keeps each buzz it was asked for, with the world's real time: for tests.
class RecordingHapticsDevice : public IHapticsDevice {
public:
    struct Buzz {
        double time = 0.0;
        float strength = 0.0f;
        float seconds = 0.0f;
    };
    void Rumble(float strength, float seconds) override;
    std::vector<Buzz> buzzes;
};

// Plays a short vibration of a named kind when the player has vibration on. Kinds 10 to 18
// are ready-made patterns; the others play a clip from ListDatas.
class VibrationManager : public MonoSingleton<VibrationManager>, public IHaptics {
public:
    // The manager on its own node with the game's clips; `settings` and `device` are not owned
    // (a null device: nothing can buzz, and nothing does).
    static VibrationManager* Create(engine::World& world, PlayerData* settings, IHapticsDevice* device);

    // The pulse each ready-made pattern plays as.
    static HapticPulse Preset(VIBRATION_TYPE type);
    // The clips the game ships, one per clip kind (1 to 9).
    static const std::vector<HapticClip>& BuiltinClips();

    PlayerData* settings = nullptr;
    IHapticsDevice* device = nullptr;
    std::vector<VibrationData> ListDatas;

    void PlayVibrationByType(VIBRATION_TYPE _type) override;
    // A phone's default vibration: one firm buzz of 0.4 s.
    static constexpr HapticPulse kDefaultPulse{0.8f, 0.4f, 0.0f};
    void PlayDefault() override;

protected:
    void Awake() override;

private:
    void PlayClip(const HapticClip& clip);
};
