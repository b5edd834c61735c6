/*
 * Holds the player's progress and settings in memory beside the preference store. Load fills the
 * members, most getters answer from them, and a setter changes the member and then its key, so no
 * separate save step exists. Reset runs through the same setters inside one preference group and
 * then has LevelManager drop its own marks, which live apart from the strings kept here. The
 * caption and the count view are reached through handles that may be empty, in which case nothing
 * is drawn.
 */
#include "progress/PlayerData.h"

#include "infra/MonoSingleton.h"
#include "infra/Strings.h"
#include "progress/KeptPlay.h"
#include "progress/LevelManager.h"

namespace {
// What a fresh device starts with; a reset goes back to the same values.
constexpr int32_t kDefaultCurrentLevel = PrefDefault::CurrentLevel;
constexpr int32_t kDefaultCurrentHardLevel = PrefDefault::CurrentHardLevel;
constexpr int32_t kDefaultLevelPassed = PrefDefault::LevelPassed;
constexpr int32_t kDefaultLevelOfDifficult = PrefDefault::LevelOfDifficult;
constexpr float kDefaultSfxVolume = PrefDefault::SFXVolume;
constexpr float kDefaultMusicVolume = PrefDefault::MusicVolume;
constexpr int32_t kDefaultVibration = PrefDefault::Vibration;
// Used by Load alone: Reset leaves the hint count as the player has it.
constexpr int32_t kDefaultHintCount = PrefDefault::HintCount;
constexpr int32_t kDefaultFirstOpen = PrefDefault::FirstOpen;
constexpr int32_t kDefaultKeyRepeat = PrefDefault::KeyRepeat;
// PrefDefault has no entry for this one and the two below, so Load and Reset both take the value
// from here.
constexpr int32_t kDefaultLeftHanded = 0;
constexpr int32_t kDefaultNoWayBack = 0;
constexpr int32_t kDefaultHighContrast = 0;

// Tests call SingletonRegistry::ResetAll() between cases; the run's numbers go back too.
[[maybe_unused]] const bool kStaticsRegistered = [] {
    // Runs during static initialization; the constant exists only to give the call a place to run.
    SingletonRegistry::Register(&PlayerData::ResetStatics);
    return true;
}();
} // namespace

PlayerData::Run& PlayerData::ThisRun() { return GameContext::Local<Run>(); }

void PlayerData::ResetStatics() {
    // Resets the run of the game context current on this thread, while reducedMotionDefault on the
    // next line is shared by the whole process.
    ThisRun() = Run{};
    reducedMotionDefault = 0;
}

// Looked up on each call, so without a store of its own the component needs its world for every
// read and write that reaches the store.
engine::IPreferenceStore& PlayerData::Store() const { return m_Store ? *m_Store : GetWorld().Prefs(); }

void PlayerData::Load() {
    engine::IPreferenceStore& store = Store();
    // A version already stored is not replaced, so after an update the key still names the earlier
    // one.
    if (!store.HasKey(PrefKey::BundleVersion)) store.SetString(PrefKey::BundleVersion, GetWorld().Version());

    // The store answers a key holding another type with the default, so a value written by
    // a broken build reads as if it were missing.
    m_HintCount = store.GetInt(PrefKey::HintCount, kDefaultHintCount);
    m_SfxVolume = store.GetFloat(PrefKey::SFXVolume, kDefaultSfxVolume);
    m_MusicVolume = store.GetFloat(PrefKey::MusicVolume, kDefaultMusicVolume);
    m_Vibration = store.GetInt(PrefKey::Vibration, kDefaultVibration);
    m_CurrentLevel = store.GetInt(PrefKey::CurrentLevel, kDefaultCurrentLevel);
    m_CurrentHardLevel = store.GetInt(PrefKey::CurrentHardLevel, kDefaultCurrentHardLevel);
    m_LevelPassed = store.GetInt(PrefKey::LevelPassed, kDefaultLevelPassed);
    m_LevelOfDifficult = store.GetInt(PrefKey::LevelOfDifficult, kDefaultLevelOfDifficult);
    // Taken as stored, without a check of the characters. LevelManager turns these strings into
    // marks, and loading them here does not change marks it already holds.
    m_Apple = store.GetString(PrefKey::Apple, "");
    m_AppleHard = store.GetString(PrefKey::AppleHard, "");
    m_firstOpen = store.GetInt(PrefKey::FirstOpen, kDefaultFirstOpen);
    m_RateGame = store.GetString(PrefKey::RateGame, "");
    m_KeyRepeat = store.GetInt(PrefKey::KeyRepeat, kDefaultKeyRepeat);
    m_NoWayBack = store.GetInt(PrefKey::NoWayBack, kDefaultNoWayBack);
    m_ParMarks = store.GetString(PrefKey::ParMarks, "");
    m_ParMarksHard = store.GetString(PrefKey::ParMarksHard, "");
    m_LeftHanded = store.GetInt(PrefKey::LeftHanded, kDefaultLeftHanded);
    // The default is read at this moment, so on a device without the key it has to be set before
    // the component loads.
    m_ReducedMotion = store.GetInt(PrefKey::ReducedMotion, reducedMotionDefault);
    m_DailyWins = store.GetString(PrefKey::DailyWins, "");
    m_HighContrast = store.GetInt(PrefKey::HighContrast, kDefaultHighContrast);
    m_KeyMap = store.GetString(PrefKey::KeyMap, "");
    const int32_t textSize = store.GetInt(PrefKey::TextSize, PrefDefault::TextSize);
    // Assigned directly, not through SetTextSize, which would write to the store. A stored 110
    // gives 100 here, and the key keeps 110 until a size is next set.
    m_TextSize = IsTextSize(textSize) ? textSize : PrefDefault::TextSize;
    m_Language = store.GetString(PrefKey::Language, "");
}

void PlayerData::Reset() {
    const engine::PreferenceGroup group(Store()); // all of it or none, whenever the game is killed
    SetLevelPassed(kDefaultLevelPassed);
    SetSFXVolume(kDefaultSfxVolume);
    SetMusicVolume(kDefaultMusicVolume);
    SetVibration(kDefaultVibration);
    SetCurrentLevel(kDefaultCurrentLevel);
    SetCurrentHardLevel(kDefaultCurrentHardLevel);
    SetApple("");
    SetAppleHard("");
    SetParMarks("");
    SetParMarksHard("");
    SetDailyWins("");
    SetLevelOfDifficult(kDefaultLevelOfDifficult);
    SetKeyRepeat(kDefaultKeyRepeat);
    SetKeyMap("");
    SetLeftHanded(kDefaultLeftHanded);
    // This stores the device's default as a value of its own, so the next Load finds the key and
    // no longer asks for the default.
    SetReducedMotion(reducedMotionDefault);
    Store().DeleteKey(PrefKey::Resume); // a level left mid-play is progress too
    SetNoWayBack(kDefaultNoWayBack);
    SetHighContrast(kDefaultHighContrast);
    SetTextSize(PrefDefault::TextSize);
    SetLanguage("");

    // LevelManager keeps the marks in its own lists, and its next SaveApple would write the old
    // ones back over the strings cleared above. There may be no manager, and then the cleared
    // strings are enough.
    if (LevelManager* marks = LevelManager::Instance()) marks->ResetApple();
    // Comes last, so a view that reads the progress while redrawing finds the values already
    // reset.
    UpdateAppleCount();
}

// This and CurrentHardLevel write to the same caption, so the later read wins: reading 4 here and
// then 2 there leaves the caption built from 2.
int32_t PlayerData::CurrentLevel() const {
    ShowCaption(m_CurrentLevel);
    return m_CurrentLevel;
}

int32_t PlayerData::CurrentHardLevel() const {
    ShowCaption(m_CurrentHardLevel);
    return m_CurrentHardLevel;
}

void PlayerData::ShowCaption(int32_t index) const {
    // The index goes into the text unchanged, with no 1 added: a fresh device's first level is
    // passed as 0.
    if (ILevelCaption* caption = m_Caption.Get()) caption->SetLevelCaption(TrFormat("level.caption", {std::to_string(index)}));
}

void PlayerData::ShowCaptionText(const std::string& text) const {
    // The next read of either level index replaces this text, so call it after those reads.
    if (ILevelCaption* caption = m_Caption.Get()) caption->SetLevelCaption(text);
}

void PlayerData::UpdateAppleCount() const {
    if (IAppleCountView* view = m_AppleCount.Get()) view->UpdateAppleCount();
}

// Setting the index leaves the caption alone; it changes when the index is next read.
void PlayerData::SetCurrentLevel(int32_t value) {
    m_CurrentLevel = value;
    Store().SetInt(PrefKey::CurrentLevel, value);
}

void PlayerData::SetCurrentHardLevel(int32_t value) {
    m_CurrentHardLevel = value;
    Store().SetInt(PrefKey::CurrentHardLevel, value);
}

// Takes a lower number too, which Reset needs; the rule that the count only grows belongs to
// LevelManager::SaveApple. The home screen is not redrawn from here, that takes a call to
// UpdateAppleCount.
void PlayerData::SetLevelPassed(int32_t value) {
    m_LevelPassed = value;
    Store().SetInt(PrefKey::LevelPassed, value);
}

void PlayerData::SetLevelOfDifficult(int32_t value) {
    m_LevelOfDifficult = value;
    Store().SetInt(PrefKey::LevelOfDifficult, value);
}

void PlayerData::SetSFXVolume(float value) {
    m_SfxVolume = value;
    Store().SetFloat(PrefKey::SFXVolume, value);
}

void PlayerData::SetMusicVolume(float value) {
    m_MusicVolume = value;
    Store().SetFloat(PrefKey::MusicVolume, value);
}

void PlayerData::SetVibration(int32_t value) {
    m_Vibration = value;
    Store().SetInt(PrefKey::Vibration, value);
}

void PlayerData::SetHintCount(int32_t value) {
    m_HintCount = value;
    Store().SetInt(PrefKey::HintCount, value);
}

// Changes the stored form only. LevelManager's marks follow when it reads the string again in
// UpdateApple.
void PlayerData::SetApple(const std::string& value) {
    m_Apple = value;
    Store().SetString(PrefKey::Apple, value);
}

void PlayerData::SetAppleHard(const std::string& value) {
    m_AppleHard = value;
    Store().SetString(PrefKey::AppleHard, value);
}

void PlayerData::SetParMarks(const std::string& value) {
    m_ParMarks = value;
    Store().SetString(PrefKey::ParMarks, value);
}

void PlayerData::SetDailyWins(const std::string& value) {
    m_DailyWins = value;
    Store().SetString(PrefKey::DailyWins, value);
}

void PlayerData::SetParMarksHard(const std::string& value) {
    m_ParMarksHard = value;
    Store().SetString(PrefKey::ParMarksHard, value);
}

void PlayerData::SetRateGame(const std::string& value) {
    m_RateGame = value;
    Store().SetString(PrefKey::RateGame, value);
}

void PlayerData::SetKeyMap(const std::string& value) {
    m_KeyMap = value;
    Store().SetString(PrefKey::KeyMap, value);
}

void PlayerData::SetKeyRepeat(int32_t value) {
    m_KeyRepeat = value;
    Store().SetInt(PrefKey::KeyRepeat, value);
}

void PlayerData::SetLeftHanded(int32_t value) {
    m_LeftHanded = value;
    Store().SetInt(PrefKey::LeftHanded, value);
}

void PlayerData::SetReducedMotion(int32_t value) {
    m_ReducedMotion = value;
    Store().SetInt(PrefKey::ReducedMotion, value);
}

void PlayerData::SetNoWayBack(int32_t value) {
    m_NoWayBack = value;
    Store().SetInt(PrefKey::NoWayBack, value);
}

void PlayerData::SetHighContrast(int32_t value) {
    m_HighContrast = value;
    Store().SetInt(PrefKey::HighContrast, value);
}

void PlayerData::SetTextSize(int32_t percent) {
    // Checked before either assignment, so a refused size such as 110 leaves both the member and
    // the key as they were.
    if (!IsTextSize(percent)) return;
    m_TextSize = percent;
    Store().SetInt(PrefKey::TextSize, percent);
}

void PlayerData::UseTextSizeForRun(int32_t percent) {
    // From here the member may differ from the key, until SetTextSize stores a choice or Load
    // brings the stored size back.
    if (IsTextSize(percent)) m_TextSize = percent;
}

void PlayerData::SetLanguage(const std::string& code) {
    m_Language = code; // empty: the system's language, as on a fresh device
    Store().SetString(PrefKey::Language, code);
}

// Reset does not call this, so the flag survives a progress reset.
void PlayerData::SetFirstOpen(int32_t value) {
    m_firstOpen = value;
    Store().SetInt(PrefKey::FirstOpen, value);
}
