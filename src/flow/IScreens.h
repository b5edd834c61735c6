#pragma once
#include <cstdint>

#include "services/CallLog.h"

// What the level flow asks of the screens. The screens implement these; the flow never sees
// the screens themselves. Every call is fire and forget.

// The gameplay screen.
class IGameplayScreen {
public:
    virtual ~IGameplayScreen() = default;
    // The level caption for a new level (and the hard marker while the level is hard).
    virtual void ShowLevel() = 0;
    // The hint reminder restarts / stops.
    virtual void StartCr() = 0;
    virtual void StopCr() = 0;
    // Undo, reset, settings, home, shop and hint locked / unlocked; the direction pad is
    // never locked.
    virtual void UninteractableAllButton() = 0;
    virtual void InteractableAllButton() = 0;
    // The number on the hint button.
    virtual void SetHintCount(int32_t count) = 0;
};

// The result screen.
class IResultScreen {
public:
    virtual ~IResultScreen() = default;
    // Opens: shown and taking pointer input, its next button still hidden.
    virtual void ShowResult() = 0;
    // The next button grows in and the home button becomes usable.
    virtual void RevealResultButtons() = 0;
};

// The screen manager.
class IScreenManager {
public:
    virtual ~IScreenManager() = default;
    // Every screen hidden and not taking pointer input.
    virtual void DeactivateAllPopup() = 0;
};

// Notes each request into a log; the flow's tests read it, and it takes the calls until the
// real screens exist.
class RecordingScreens : public IGameplayScreen, public IResultScreen, public IScreenManager {
public:
    explicit RecordingScreens(CallLog& log) : m_Log(&log) {}
    void ShowLevel() override { m_Log->Note("ShowLevel"); }
    void StartCr() override { m_Log->Note("StartCr"); }
    void StopCr() override { m_Log->Note("StopCr"); }
    void UninteractableAllButton() override { m_Log->Note("UninteractableAllButton"); }
    void InteractableAllButton() override { m_Log->Note("InteractableAllButton"); }
    void SetHintCount(int32_t count) override;
    void ShowResult() override { m_Log->Note("ShowResult"); }
    void RevealResultButtons() override { m_Log->Note("RevealResultButtons"); }
    void DeactivateAllPopup() override { m_Log->Note("DeactivateAllPopup"); }

private:
    CallLog* m_Log;
};

// Where the flow finds the screens. Each screen installs itself when it wakes (not owned); a
// slot that is empty, or whose screen has been destroyed, goes to the recording stand-in,
// which notes into Services::StandInLog(). Each game has its own slots, in its game context.
class Screens {
public:
    Screens() = delete;

    static IGameplayScreen& Gameplay();
    static IResultScreen& Result();
    static IScreenManager& Manager();

    static void Install(IGameplayScreen* screen);
    static void Install(IResultScreen* screen);
    static void Install(IScreenManager* manager);

    // Every slot back to the stand-in. SingletonRegistry::ResetAll() runs it.
    static void Reset();
};
