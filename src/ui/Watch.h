#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "rules/Play.h"

class ButtonEffect;
class pfb_Result;

// The result screen's "Watch best" and "Watch mine": the level's stored solution, or the
// player's own winning moves (as the history kept them), played again on the finished board on
// the card with the rules' own timing. While it plays the real piece is hidden behind it; a tap
// ends it, a held finger plays it kFast times as fast. When it is over the finished piece is
// back as it was.
class Watch : public engine::Component {
public:
    static constexpr float kFast = 4.0f;
    static constexpr float kHoldTime = 0.25f; // a press held this long speeds up; a shorter one skips
    static constexpr float kLinger = 0.8f;    // the won board stays this long before the piece is back

    pfb_Result* screen = nullptr;
    ButtonEffect* best = nullptr;
    ButtonEffect* mine = nullptr;

    // Plays U, D, L, R commands from the level's start; false (nothing shown) without a level.
    bool Play(const std::string& commands);
    void Stop();
    bool Playing() const { return m_Play.has_value(); }
    // The last playback reached a win (for tests and the log).
    bool LastWon() const { return m_LastWon; }
    // The commands of "Watch mine" for the level just won.
    static std::string Mine();
    static std::string Best();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override { Stop(); }

private:
    void Draw();
    void Hide(engine::Node* node);

    std::optional<sawdust::rules::Play> m_Play;
    sawdust::rules::Level m_Level;
    std::string m_Commands;
    size_t m_Next = 0;
    double m_Clock = 0.0; // microseconds of the playback's own time
    double m_WonFor = -1.0;
    bool m_LastWon = false;
    // The finger: pressed since the playback began, and for how long.
    bool m_Pressed = false;
    float m_PressedFor = 0.0f;

    engine::Node* m_Root = nullptr;
    std::vector<engine::Node*> m_Cells;
    std::vector<engine::Node*> m_Worm;
    std::vector<std::pair<engine::Node*, bool>> m_Hidden; // nodes hidden, with how they were
};
