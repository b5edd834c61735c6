#pragma once
#include <string>

#include "engine/PreferenceStore.h"

namespace platform {

// The player's preferences in the browser's IndexedDB (database "sawdust", one record per key).
// The page reads every record before the game starts (Module.sawdustPrefs in prelude.js), so
// reads come from memory; each change is one put (or delete) in its own transaction with
// strict durability, and counts as saved only once that transaction has completed. The
// changes of a group (BeginGroup ... EndGroup) go in one transaction when it ends. As on the
// desktop nothing here stops the game:
// - damaged records are moved aside (object store "aside") and their keys start from defaults;
// - a write the browser refuses (quota, a database that cannot be opened) is logged, the value
//   lives on in memory, and every later write carries whatever had failed until one succeeds.
class IndexedDbPreferenceStore : public engine::IPreferenceStore {
public:
    IndexedDbPreferenceStore();

    bool HasKey(const std::string& key) const override { return m_Values.HasKey(key); }
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override {
        return m_Values.GetInt(key, defaultValue);
    }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return m_Values.GetFloat(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override {
        return m_Values.GetString(key, defaultValue);
    }

    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void BeginGroup() override;
    void EndGroup() override;

    // True when every change made so far has been acknowledged by the browser.
    bool IsSaved() const;

private:
    engine::MemoryPreferenceStore m_Values;
};

} // namespace platform
