#pragma once
#include <cstdint>
#include <vector>

#include "engine/Ease.h"
#include "infra/MonoSingleton.h"

// The easing curves of the pressable buttons, by kind. Only the soft bounce is used.
enum class CurveType : int32_t { SOFT_BOUNCE = 0, LIGHT_BOUNCE = 1, MEDIUM_BOUNCE = 2, HEAVY_BOUNCE = 3 };

struct CurveItemConfig {
    CurveType curveType = CurveType::SOFT_BOUNCE;
    engine::Curve Curve;
};

// A curve of a kind as a plain record, for tools that list or author the curves.
struct CurveData {
    CurveType curveType = CurveType::SOFT_BOUNCE;
    engine::Curve curve;
};

struct CurveConfig {
    std::vector<CurveItemConfig> ListCurves;

    // The curve of the first entry of that kind, or null.
    const engine::Curve* GetCurveByType(CurveType type) const;

    // The game's four curves: springs that overshoot by more as they get heavier.
    static CurveConfig Default();
};

// Holds the application's curve configuration, and can wipe the player's stored data.
class ConfigController : public MonoSingleton<ConfigController> {
public:
    CurveConfig curveConfig = CurveConfig::Default();

    // Deletes every key of the world's preference store, in one transaction: a crash keeps
    // all of them or none. Values already read into memory (PlayerData's) stay as they were
    // until they are read again.
    void RemoveAllData();
};
