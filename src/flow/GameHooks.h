#pragma once
#include <string>
#include <vector>

// What the level flow asks of the parts around the puzzle: sound, haptics, the gameplay and
// result screens, the screen manager and advertising. Each call is fire and forget. The real
// parts fill this in; until they exist, RecordingGameHooks notes every request and when it came.
class GameHooks {
public:
    virtual ~GameHooks() = default;

    // Sound.
    virtual void PlayEatSound() = 0;
    virtual void PlaySound(const std::string& clip, float volumeFactor) = 0;
    // Haptics: the success pattern (silent when vibration is off).
    virtual void VibrateSuccess() = 0;
    // Gameplay screen.
    virtual void ShowLevel() = 0;               // the level caption
    virtual void StartCr() = 0;                 // the hint reminder restarts
    virtual void StopCr() = 0;                  // the hint reminder stops
    virtual void UninteractableAllButton() = 0;
    virtual void InteractableAllButton() = 0;
    // Screens and the result screen.
    virtual void DeactivateAllPopup() = 0;
    virtual void ShowResult() = 0;              // the result screen opens
    virtual void RevealResultButtons() = 0;     // its next and home buttons appear
    // Advertising.
    virtual void ShowInter() = 0;
};

// Notes each request with the real time at which it was made. Keeps the newest kMaxCalls, so a
// long game without real hooks stays bounded.
class RecordingGameHooks : public GameHooks {
public:
    static constexpr size_t kMaxCalls = 4096;

    struct Call {
        std::string name;   // the method, e.g. "PlaySound"
        std::string detail; // its argument where it has one, e.g. "glossing 1"
        double time = 0.0;  // unscaled seconds of the current world
    };

    void PlayEatSound() override { Note("PlayEatSound"); }
    void PlaySound(const std::string& clip, float volumeFactor) override;
    void VibrateSuccess() override { Note("VibrateSuccess"); }
    void ShowLevel() override { Note("ShowLevel"); }
    void StartCr() override { Note("StartCr"); }
    void StopCr() override { Note("StopCr"); }
    void UninteractableAllButton() override { Note("UninteractableAllButton"); }
    void InteractableAllButton() override { Note("InteractableAllButton"); }
    void DeactivateAllPopup() override { Note("DeactivateAllPopup"); }
    void ShowResult() override { Note("ShowResult"); }
    void RevealResultButtons() override { Note("RevealResultButtons"); }
    void ShowInter() override { Note("ShowInter"); }

    const std::vector<Call>& Calls() const { return m_Calls; }
    int Count(const std::string& name) const;
    // The time of the first call of that name, or -1.
    double FirstTime(const std::string& name) const;
    void Clear() { m_Calls.clear(); }

private:
    void Note(std::string name, std::string detail = {});
    std::vector<Call> m_Calls;
};
