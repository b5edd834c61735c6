#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

// Persistent key-value store with typed values. The game reads and writes through this
// interface only; the desktop build backs it with SQLite, tests with the in-memory store.
// A key holds one value of one type; reading it as another type yields the default.
class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;

    virtual int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;

    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;

    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;

    // Changes made between BeginGroup and its EndGroup belong together (a win's marks and its
    // count): a store that writes them out writes them in one transaction when the outermost
    // group ends, so a crash keeps all of them or none. Reads see each change at once. Groups
    // nest; use PreferenceGroup rather than calling these by hand.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
};

// One group of changes for as long as it lives.
class PreferenceGroup {
public:
    explicit PreferenceGroup(IPreferenceStore& store) : m_Store(store) { m_Store.BeginGroup(); }
    ~PreferenceGroup() { m_Store.EndGroup(); }
    PreferenceGroup(const PreferenceGroup&) = delete;
    PreferenceGroup& operator=(const PreferenceGroup&) = delete;

private:
    IPreferenceStore& m_Store;
};

// Values kept in memory only: for tests and for runs without a data directory.
class MemoryPreferenceStore : public IPreferenceStore {
public:
    using Value = std::variant<int32_t, float, std::string>;

    bool HasKey(const std::string& key) const override { return m_Values.count(key) != 0; }

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override {
        return Read<int32_t>(key, defaultValue);
    }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        return Read<float>(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override {
        return Read<std::string>(key, defaultValue);
    }

    void SetInt(const std::string& key, int32_t value) override { m_Values[key] = value; }
    void SetFloat(const std::string& key, float value) override { m_Values[key] = value; }
    void SetString(const std::string& key, const std::string& value) override { m_Values[key] = value; }

    void DeleteKey(const std::string& key) override { m_Values.erase(key); }
    void DeleteAll() override { m_Values.clear(); }

    const std::map<std::string, Value>& Values() const { return m_Values; }

private:
    template <class T>
    T Read(const std::string& key, const T& defaultValue) const {
        auto it = m_Values.find(key);
        if (it == m_Values.end()) return defaultValue;
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return defaultValue;
    }

    std::map<std::string, Value> m_Values;
};

} // namespace engine
