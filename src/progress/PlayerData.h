#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "infra/InterfaceRef.h"

// The gameplay screen's level caption. Every read of a current level index rewrites it.
class ILevelCaption {
public:
    virtual ~ILevelCaption() = default;
    virtual void SetLevelCaption(const std::string& text) = 0;
};

// The home screen's count of completed levels, redrawn when that count may have changed.
class IAppleCountView {
public:
    virtual ~IAppleCountView() = default;
    virtual void UpdateAppleCount() = 0;
};

// The preference keys. Players' stored files depend on these names; never rename one.
namespace PrefKey {
inline constexpr const char* CurrentLevel = "CurrentLevel";
inline constexpr const char* CurrentHardLevel = "CurrentHardLevel";
inline constexpr const char* LevelPassed = "LevelPassed";
inline constexpr const char* LevelOfDifficult = "LevelOfDifficult";
inline constexpr const char* SFXVolume = "SFXVolume";
inline constexpr const char* MusicVolume = "MusicVolume";
inline constexpr const char* Vibration = "Vibration";
inline constexpr const char* HintCount = "HintCount";
inline constexpr const char* Apple = "Apple";
inline constexpr const char* AppleHard = "AppleHard";
inline constexpr const char* FirstOpen = "FirstOpen";
inline constexpr const char* BundleVersion = "BundleVersion";
inline constexpr const char* RateGame = "RateGame";
inline constexpr const char* KeyRepeat = "KeyRepeat";
inline constexpr const char* NoWayBack = "NoWayBack";
inline constexpr const char* KeyMap = "KeyMap";
inline constexpr const char* ParMarks = "ParMarks";
inline constexpr const char* ParMarksHard = "ParMarksHard";
inline constexpr const char* LeftHanded = "LeftHanded";
inline constexpr const char* ReducedMotion = "ReducedMotion";
inline constexpr const char* DailyWins = "DailyWins";
inline constexpr const char* HighContrast = "HighContrast";
inline constexpr const char* TextSize = "TextSize";
// The language the player chose ("en", "de"); absent: the system's.
inline constexpr const char* Language = "Language";
} // namespace PrefKey

// What a fresh device starts with for each key; a progress reset goes back to the same values.
namespace PrefDefault {
inline constexpr int32_t CurrentLevel = 0;
inline constexpr int32_t CurrentHardLevel = 0;
inline constexpr int32_t LevelPassed = 0;
inline constexpr int32_t LevelOfDifficult = 0;
inline constexpr float SFXVolume = 0.5f;
inline constexpr float MusicVolume = 0.3f;
inline constexpr int32_t Vibration = 1;
inline constexpr int32_t HintCount = 3;
inline constexpr int32_t FirstOpen = 0;
inline constexpr int32_t KeyRepeat = 0;
inline constexpr int32_t TextSize = 100;
} // namespace PrefDefault

// The sizes the controls and texts come in, in percent of the first one.
inline constexpr int32_t kTextSizes[] = {100, 125, 150};
inline bool IsTextSize(int32_t percent) {
    for (const int32_t size : kTextSizes) {
        if (size == percent) return true;
    }
    return false;
}

// A screen registered with PlayerData may be destroyed before it; the handle then reads as empty.
template <class View>
using ViewHandle = InterfaceRef<View>;

// The player's progress and settings. Every value is loaded once, when the component wakes,
// and written to its key the moment it is set; the store keeps it across restarts.
class PlayerData : public engine::Component {
public:
    // What this game knows of its run, never stored; each game has its own (ThisRun(), the
    // one of the game context current on this thread).
    struct Run {
        // The game manager replaces the two sizes with those of its level lists when it
        // wakes, before anything reads them.
        int32_t totalLevel = 50;
        int32_t totalHardLevel = 5;
        // Index of the level won last in this run, in whichever list; -1 until a win.
        int32_t lastWinLevel = -1;
    };
    static Run& ThisRun();
    // What "Reduced motion" is on a device that has never set it, and after a reset: the
    // browser makes it 1 when the page's prefers-reduced-motion asks for less motion. A
    // property of the device, so one for the process.
    static inline int32_t reducedMotionDefault = 0;
    // Back to the values a fresh game starts with. SingletonRegistry::ResetAll() runs it too.
    static void ResetStatics();

    // Reads and writes the world's preference store.
    PlayerData() = default;
    // Reads and writes the given store instead (not owned; it must outlive the component).
    explicit PlayerData(engine::IPreferenceStore& store) : m_Store(&store) {}

    // Reads every value from the store without writing any back: a missing key, or one that
    // holds a value of another type, gives the default. Before that, on the first run, records
    // the world's version under "BundleVersion". Runs when the component wakes.
    void Load();

    // Progress reset from the settings screen. The hint count, the tutorial flag and the
    // recorded version are kept.
    void Reset();

    // Reading either index also rewrites the level caption with it: the game manager relies on
    // this to show the level being built.
    int32_t CurrentLevel() const;
    void SetCurrentLevel(int32_t value);
    int32_t CurrentHardLevel() const;
    void SetCurrentHardLevel(int32_t value);

    int32_t LevelPassed() const { return m_LevelPassed; }
    void SetLevelPassed(int32_t value);
    int32_t LevelOfDifficult() const { return m_LevelOfDifficult; }
    void SetLevelOfDifficult(int32_t value);
    float SFXVolume() const { return m_SfxVolume; }
    void SetSFXVolume(float value);
    float MusicVolume() const { return m_MusicVolume; }
    void SetMusicVolume(float value);
    int32_t Vibration() const { return m_Vibration; }
    void SetVibration(int32_t value);
    int32_t HintCount() const { return m_HintCount; }
    void SetHintCount(int32_t value);
    const std::string& Apple() const { return m_Apple; }
    void SetApple(const std::string& value);
    const std::string& AppleHard() const { return m_AppleHard; }
    void SetAppleHard(const std::string& value);
    // The gold marks: one digit a level, 1 where it was once won in its best number of moves.
    const std::string& ParMarks() const { return m_ParMarks; }
    void SetParMarks(const std::string& value);
    const std::string& ParMarksHard() const { return m_ParMarksHard; }
    void SetParMarksHard(const std::string& value);
    int32_t FirstOpen() const { return m_firstOpen; }
    void SetFirstOpen(int32_t value);
    // The player's answer to the rate prompt, as the prompt writes it ("" until asked). A
    // progress reset keeps it: it is about the player, not the play.
    const std::string& RateGame() const { return m_RateGame; }
    void SetRateGame(const std::string& value);
    // 1: a held direction key repeats as the held pad does; 0 (the default): it moves once.
    // A setting like the volumes, so a progress reset turns it off again.
    int32_t KeyRepeat() const { return m_KeyRepeat; }
    void SetKeyRepeat(int32_t value);
    // The player's keys in their stored form; "" for the first ones. The keyboard reads it.
    const std::string& KeyMap() const { return m_KeyMap; }
    void SetKeyMap(const std::string& value);
    // 1: the direction pad and the undo group trade sides, for the left thumb. A setting, so
    // a progress reset puts the pad back on the right.
    int32_t LeftHanded() const { return m_LeftHanded; }
    void SetLeftHanded(int32_t value);
    // 1: decorative motion (grow-ins, bounces, the loading planks, the win's gloss, the hand's
    // flourishes) is shortened or fades instead. The rules' own timings never change with it.
    int32_t ReducedMotion() const { return m_ReducedMotion; }
    void SetReducedMotion(int32_t value);
    // 1: the game says by itself when a move has left no way to finish the level; 0 (the
    // default): only Show a move says so. A setting, so a progress reset turns it off again.
    int32_t NoWayBack() const { return m_NoWayBack; }
    void SetNoWayBack(int32_t value);
    // The daily levels won (DailyRecord's stored form); cleared by a progress reset.
    const std::string& DailyWins() const { return m_DailyWins; }
    void SetDailyWins(const std::string& value);
    // 1: the board is drawn in the high-contrast palette (a darker, bluer worm and a pale hint
    // tint, told apart by brightness as well as hue). A setting, so a progress reset clears it.
    int32_t HighContrast() const { return m_HighContrast; }
    void SetHighContrast(int32_t value);
    // How large the controls and texts are, in percent: 100 (the default), 125 or 150. A
    // stored value that is none of them reads as 100; setting one that is none does nothing.
    // A setting, so a progress reset goes back to 100.
    int32_t TextSize() const { return m_TextSize; }
    void SetTextSize(int32_t percent);
    // The size for this run only (a command line's choice), nothing stored; the player's own
    // choice later stores as always.
    void UseTextSizeForRun(int32_t percent);
    // The chosen language's code, or empty for the system's.
    const std::string& Language() const { return m_Language; }
    void SetLanguage(const std::string& code);

    // The screens register themselves (nullptr to leave); none by default.
    void SetLevelCaption(ILevelCaption* caption) { m_Caption = ViewHandle<ILevelCaption>(caption); }
    void SetAppleCountView(IAppleCountView* view) { m_AppleCount = ViewHandle<IAppleCountView>(view); }
    // Puts a caption of another kind (a daily level's date) where the level index shows.
    void ShowCaptionText(const std::string& text) const;
    // Redraws the home screen's count of completed levels, if a home screen is registered.
    void UpdateAppleCount() const;

    engine::IPreferenceStore& Store() const;

protected:
    void Awake() override { Load(); }

private:
    void ShowCaption(int32_t index) const;

    engine::IPreferenceStore* m_Store = nullptr; // null: the world's store
    ViewHandle<ILevelCaption> m_Caption;
    ViewHandle<IAppleCountView> m_AppleCount;

    int32_t m_CurrentLevel = 0;
    int32_t m_CurrentHardLevel = 0;
    int32_t m_LevelPassed = 0;
    int32_t m_LevelOfDifficult = 0;
    float m_SfxVolume = 0.5f;
    float m_MusicVolume = 0.3f;
    int32_t m_Vibration = 1;
    int32_t m_HintCount = 3;
    std::string m_Apple;
    std::string m_AppleHard;
    std::string m_ParMarks;
    std::string m_ParMarksHard;
    int32_t m_firstOpen = 0;
    std::string m_RateGame;
    int32_t m_KeyRepeat = 0;
    std::string m_KeyMap;
    int32_t m_LeftHanded = 0;
    int32_t m_ReducedMotion = 0;
    int32_t m_NoWayBack = 0;
    std::string m_DailyWins;
    int32_t m_HighContrast = 0;
    int32_t m_TextSize = PrefDefault::TextSize;
    std::string m_Language;
};
