/*
 * Keeps two parallel lists, level codes and won flags, where one index names the same level in
 * both. The constructor fills them from the two stored strings, lookups answer from memory, and
 * each change ends in Save, which rewrites both strings whole.
 */
#include "progress/MyLevels.h"

#include "engine/PreferenceStore.h"

MyLevels::MyLevels(engine::IPreferenceStore& store) : m_Store(store) {
    const std::string codes = store.GetString(MyLevelsKey::Codes);
    const std::string won = store.GetString(MyLevelsKey::Won);
    size_t start = 0;
    while (start < codes.size() && m_Codes.size() < kMost) {
        size_t end = codes.find(',', start);
        if (end == std::string::npos) end = codes.size();
        // An empty entry (a damaged value) is skipped, not kept as a level.
        if (end > start) {
            // The index into won is the number of codes kept so far, so this must run before the
            // code is pushed. A won string that is too short reads as not won.
            m_Won.push_back(m_Codes.size() < won.size() && won[m_Codes.size()] == '1');
            m_Codes.push_back(codes.substr(start, end - start));
        }
        start = end + 1;
    }
}

int MyLevels::Find(std::string_view code) const {
    for (size_t i = 0; i < m_Codes.size(); ++i)
        if (m_Codes[i] == code) return static_cast<int>(i);
    return -1;
}

bool MyLevels::Add(const std::string& code) {
    // A ',' inside a code would come back as two entries on the next load.
    if (code.empty() || code.find(',') != std::string::npos) return false;
    // Asked before the limit, so a code already kept succeeds even when the list is full.
    if (Find(code) >= 0) return true;
    if (m_Codes.size() >= kMost) return false;
    m_Codes.push_back(code);
    m_Won.push_back(false);
    Save();
    return true;
}

void MyLevels::Remove(size_t index) {
    if (index >= m_Codes.size()) return;
    m_Codes.erase(m_Codes.begin() + static_cast<std::ptrdiff_t>(index));
    m_Won.erase(m_Won.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
}

void MyLevels::MarkWon(size_t index) {
    if (index >= m_Won.size() || m_Won[index]) return;
    m_Won[index] = true;
    Save();
}

void MyLevels::Save() {
    std::string codes, won;
    for (size_t i = 0; i < m_Codes.size(); ++i) {
        codes += (i ? "," : "") + m_Codes[i];
        won += m_Won[i] ? '1' : '0';
    }
    // Both keys in one write: a crash keeps the list and its marks together.
    const engine::PreferenceGroup group(m_Store);
    m_Store.SetString(MyLevelsKey::Codes, codes);
    m_Store.SetString(MyLevelsKey::Won, won);
}
