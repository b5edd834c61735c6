/*
 * Keeps the preferences in memory and passes each change on to the page's JavaScript, which does
 * the storing. The constructor copies the page's records into m_Values once, so the page must have
 * finished reading before the store is made. After that a change goes to m_Values first and then
 * to the page. Nothing here tracks what is still unsaved; the page is asked.
 */
#include "platform/web/IndexedDbPreferenceStore.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace {

// Every record the page read, as JSON: [[key, "int" | "float" | "string", value], ...].
EM_JS(char*, sawdust_prefs_loaded, (), {
    const text = JSON.stringify(Module.sawdustPrefs.loaded());
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// A double holds every int32_t and every float exactly, so one function serves both; the type word
// tells them apart on loading.
EM_JS(void, sawdust_prefs_put_number, (const char* key, const char* type, double value), {
    Module.sawdustPrefs.put(UTF8ToString(key), UTF8ToString(type), value);
});
EM_JS(void, sawdust_prefs_put_string, (const char* key, const char* value), {
    Module.sawdustPrefs.put(UTF8ToString(key), "string", UTF8ToString(value));
});
EM_JS(void, sawdust_prefs_delete, (const char* key), { Module.sawdustPrefs.remove(UTF8ToString(key)); });
EM_JS(void, sawdust_prefs_clear, (), { Module.sawdustPrefs.clear(); });
EM_JS(int, sawdust_prefs_saved, (), { return Module.sawdustPrefs.saved() ? 1 : 0; });
EM_JS(void, sawdust_prefs_begin, (), { Module.sawdustPrefs.begin(); });
EM_JS(void, sawdust_prefs_end, (), { Module.sawdustPrefs.end(); });

} // namespace

namespace platform {

IndexedDbPreferenceStore::IndexedDbPreferenceStore() {
    char* text = sawdust_prefs_loaded();
    // With exceptions off, malformed text gives a discarded value, which is not an array and so
    // ends in the defaults below.
    const nlohmann::json records = nlohmann::json::parse(text, nullptr, false);
    // The text came from _malloc in the page's function, and records holds its own copy by now.
    free(text);
    if (!records.is_array()) {
        engine::Log::Warning("prefs: the page handed over no stored values; starting from defaults");
        return;
    }
    int loaded = 0;
    for (const nlohmann::json& record : records) {
        // The page checked each record's shape; the numbers still have to fit their type.
        if (!record.is_array() || record.size() != 3 || !record[0].is_string() || !record[1].is_string()) continue;
        const std::string key = record[0].get<std::string>();
        const std::string type = record[1].get<std::string>();
        const nlohmann::json& value = record[2];
        // JSON has one kind of number, so the stored type word decides: 3 tagged "float" is loaded
        // as 3.0f.
        if (type == "int" && value.is_number()) {
            const double v = value.get<double>();
            // Checked before the cast, which is undefined out of range: 1.5 fails the floor test,
            // 2147483648 the upper limit.
            if (v != std::floor(v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                engine::Log::Warning("prefs: \"" + key + "\" holds no 32-bit integer; it starts from its default");
                continue;
            }
            // Straight into m_Values: the store's own SetInt would send the record back to the
            // page as a new write.
            m_Values.SetInt(key, static_cast<int32_t>(v));
        } else if (type == "float" && value.is_number()) {
            m_Values.SetFloat(key, value.get<float>());
        } else if (type == "string" && value.is_string()) {
            m_Values.SetString(key, value.get<std::string>());
        } else {
            engine::Log::Warning("prefs: \"" + key + "\" holds a value of the wrong kind; it starts from its default");
            continue;
        }
        ++loaded;
    }
    engine::Log::Info("prefs: " + std::to_string(loaded) + " values from IndexedDB");
}

void IndexedDbPreferenceStore::SetInt(const std::string& key, int32_t value) {
    m_Values.SetInt(key, value);
    sawdust_prefs_put_number(key.c_str(), "int", value);
}

void IndexedDbPreferenceStore::SetFloat(const std::string& key, float value) {
    m_Values.SetFloat(key, value);
    sawdust_prefs_put_number(key.c_str(), "float", value);
}

void IndexedDbPreferenceStore::SetString(const std::string& key, const std::string& value) {
    m_Values.SetString(key, value);
    sawdust_prefs_put_string(key.c_str(), value.c_str());
}

void IndexedDbPreferenceStore::DeleteKey(const std::string& key) {
    m_Values.DeleteKey(key);
    sawdust_prefs_delete(key.c_str());
}

void IndexedDbPreferenceStore::DeleteAll() {
    m_Values.DeleteAll();
    sawdust_prefs_clear();
}

// Only the page is told; a value set inside the group is readable from m_Values at once.
void IndexedDbPreferenceStore::BeginGroup() { sawdust_prefs_begin(); }

void IndexedDbPreferenceStore::EndGroup() { sawdust_prefs_end(); }

bool IndexedDbPreferenceStore::IsSaved() const { return sawdust_prefs_saved() != 0; }

} // namespace platform
