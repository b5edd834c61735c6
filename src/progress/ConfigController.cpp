/*
 * Supplies the button easing curves by kind, each a spring keyed from 0 to 1, and empties the
 * preference store on request.
 */
#include "progress/ConfigController.h"

const engine::Curve* CurveConfig::GetCurveByType(CurveType type) const {
    for (const CurveItemConfig& item : ListCurves) {
        if (item.curveType == type) return &item.Curve;
    }
    return nullptr;
}

namespace {
// Rises past 1 by `overshoot`, dips back under by a third of it, settles on 1.
engine::Curve Spring(float overshoot) {
    // For an overshoot of 0.18 the keys run 0, 1.18 at 0.45, 0.94 at 0.75, then 1.
    return engine::Curve({{0.0f, 0.0f, 0.0f, 3.2f},
                          {0.45f, 1.0f + overshoot, 0.0f, 0.0f},
                          {0.75f, 1.0f - overshoot / 3.0f, 0.0f, 0.0f},
                          {1.0f, 1.0f, 0.0f, 0.0f}});
}
} // namespace

CurveConfig CurveConfig::Default() {
    CurveConfig c;
    c.ListCurves = {{CurveType::SOFT_BOUNCE, Spring(0.08f)},
                    {CurveType::LIGHT_BOUNCE, Spring(0.12f)},
                    {CurveType::MEDIUM_BOUNCE, Spring(0.18f)},
                    {CurveType::HEAVY_BOUNCE, Spring(0.26f)}};
    return c;
}

void ConfigController::RemoveAllData() {
    engine::IPreferenceStore& store = GetWorld().Prefs();
    // Opened before the deletion and held until return, so that the whole wipe falls inside it.
    engine::PreferenceGroup group(store);
    store.DeleteAll();
}
