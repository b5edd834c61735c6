#pragma once
#include <cstdint>

#include "services/CallLog.h"

// The kinds of vibration. 1 to 9 are clips of the haptics library, 10 to 18 its presets.
enum class VIBRATION_TYPE : int32_t {
    CARILLON = 1,
    DICE = 2,
    DRUMSLOOP = 3,
    GAME_OVER = 4,
    HEART_BEAT = 5,
    LASER = 6,
    POWER_OFF = 7,
    RELOAD = 8,
    TELEPORT = 9,
    SELECTION = 10,
    SUCCESS = 11,
    WARNING = 12,
    FAILURE = 13,
    RIGID = 14,
    SOFT = 15,
    LIGHT = 16,
    MEDIUM = 17,
    HEAVY = 18,
};

// The upper-case name of a kind ("SUCCESS"), or "UNKNOWN" for a value outside 1 to 18.
const char* VibrationName(VIBRATION_TYPE type);
// True for the kinds played as one of the library's ready-made patterns (10 to 18).
constexpr bool IsPreset(VIBRATION_TYPE type) {
    return static_cast<int32_t>(type) >= 10 && static_cast<int32_t>(type) <= 18;
}

// The vibration manager as the game calls it. Fire and forget; silent while the player has
// vibration switched off.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void PlayVibrationByType(VIBRATION_TYPE type) = 0;
    // The device's own default buzz, whatever the setting: the caller has asked it.
    virtual void PlayDefault() = 0;
};

// Notes each request, e.g. "PlayVibrationByType" "SUCCESS".
class RecordingHaptics : public IHaptics {
public:
    explicit RecordingHaptics(CallLog& log) : m_Log(&log) {}
    void PlayVibrationByType(VIBRATION_TYPE type) override { m_Log->Note("PlayVibrationByType", VibrationName(type)); }
    void PlayDefault() override { m_Log->Note("PlayDefaultVibration"); }

private:
    CallLog* m_Log;
};
