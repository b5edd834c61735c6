#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Scene.h"
#include "progress/KeptPlay.h"

class pfb_Gameplay;

// Keeps the commands of the level being played under "Resume", one write a command, so a
// level left mid-play (home, quit, a killed process, a closed tab) can be taken up again.
// When that level is made again from outside it (not a reset or a hint's rebuild), the
// gameplay screen offers Continue until the first command; Continue plays the kept commands
// at once through the screen's own command path, time run forward between them, so board,
// worm, history, redo and counter come out as the play left them. A reset or a win drops
// what was kept.
class PlayKeeper : public engine::Component {
public:
    // Simulated seconds a replay waits for the board to rest before it gives up.
    static constexpr double kPatience = 120.0;
    static constexpr float kFrame = 1.0f / 60.0f;

    pfb_Gameplay* screen = nullptr;
    engine::Node* continueButton = nullptr; // shown while offered

    bool Offered() const { return m_Offered; }
    bool Replaying() const { return m_Replaying; }

    // The screen's hooks: a level was made; the player went home from it.
    void OnLevelShown();
    void OnLeftLevel();
    // Runs `send` (one command of the screen) and keeps the command if the game took it.
    template <class Send>
    void Command(char letter, Send&& send) {
        const Before before = Measure();
        send();
        Taken(letter, before);
    }
    // Continue: the replay runs once this frame has ended.
    void OnContinue();

protected:
    void Update() override;

private:
    struct Before {
        size_t history = 0;
        bool wormFree = false; // the worm took commands
        bool atRest = false;
        double time = 0.0;
    };
    Before Measure() const;
    void Taken(char letter, const Before& before);
    void Replay();
    void Drop();
    void SetOffered(bool offered);
    bool AtRest() const;
    void Write();

    bool m_InLevel = false;
    bool m_Hard = false;
    int32_t m_Level = -1;
    bool m_Offered = false;
    bool m_Replaying = false;
    bool m_Dropped = false; // a win or a reset has cleared the key for this play
    double m_LastTime = 0.0; // when the last command (or the level) was made
    size_t m_Count = 0;      // commands in m_Play
    int64_t m_ReplayWait = -1; // the kept wait of the command a replay is sending
    KeptPlay m_Play;
    std::string m_Text; // the stored text, its room kept between commands
};
