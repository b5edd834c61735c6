#pragma once
// The player's own levels, made in the editor or opened from a code: kept as their level codes
// under keys of their own, beside (never in) the progress keys.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class IPreferenceStore;
}

namespace MyLevelsKey {
// The codes, in the order they were kept, separated by ','.
inline constexpr const char* Codes = "MyLevels";
// One character a level, as the codes: '1' once won, '0' before.
inline constexpr const char* Won = "MyLevelsWon";
} // namespace MyLevelsKey

class MyLevels {
public:
    // The most levels kept: the list stays a list, and the stored string stays small.
    static constexpr size_t kMost = 200;

    explicit MyLevels(engine::IPreferenceStore& store);

    const std::vector<std::string>& Codes() const { return m_Codes; }
    bool Won(size_t index) const { return index < m_Won.size() && m_Won[index]; }
    // The place of a code in the list, or -1.
    int Find(std::string_view code) const;

    // Keeps a code at the end of the list; a code already kept stays where it is. False (and
    // nothing stored) when the list is full or the code holds a ','.
    bool Add(const std::string& code);
    void Remove(size_t index);
    void MarkWon(size_t index);

private:
    void Save();
    engine::IPreferenceStore& m_Store;
    std::vector<std::string> m_Codes;
    std::vector<bool> m_Won;
};
