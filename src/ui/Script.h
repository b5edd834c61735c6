#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "worm/WormController.h"

namespace engine {
class Node;
class RectTransform;
class World;
} // namespace engine

// Scripted input: "STEP; STEP; ..." drives the app as a player's finger and keyboard would,
// for tests, screenshots and replays. Steps:
//   tap SCREEN/FIELD     the control a screen's template names (tap pfb_Home/btnSettings)
//   tap list N           the cell of level N (from 0) of the list shown, dragged into view first
//                        (pressed where the list is uncovered, the cell clear of any panel)
//   scroll list N        the same drags, without the tap
//   tap X,Y              a window point (from the top-left corner, in window points)
//   swipe DIRECTION      left, right, up or down on the play area
//   key NAME             a key pressed and let go (Left, Space, Enter, Escape, A, F1, ...)
//   moves STRING         U, D, L, R (Z undoes), one each time the board is at rest
//   wait SECONDS         simulated seconds
struct ScriptStep {
    enum class Kind : uint8_t { TapControl, TapList, ScrollList, TapPoint, Swipe, Key, Moves, Wait };
    Kind kind = Kind::Wait;
    int position = 0; // 1-based place in the script
    std::string text; // as written, for messages
    std::string screen, field;
    int32_t level = 0;
    engine::Vec2 point;
    MOVE_DIRECTION direction = MOVE_DIRECTION::UP;
    engine::Key key = engine::Key::Unknown;
    std::string moves;
    double seconds = 0.0;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error; // not empty: the first bad step, with its place ("step 3 ...: ...")
};

// Reads the whole script up front, so a typo late in it fails before anything runs.
ParsedScript ParseScript(std::string_view text);

// A key by the name a script gives it (case does not matter), or Unknown.
engine::Key KeyByName(std::string_view name);

// What the runner needs to know about the app it drives.
class IScriptApp {
public:
    virtual ~IScriptApp() = default;
    // A screen's control by template field; null with the reason when there is none.
    virtual engine::Node* FindControl(const std::string& screen, const std::string& field, std::string& why) const = 0;
    // Whether a finger on the control would reach it now: its screen shown, its control
    // interactable, nothing in front of it.
    virtual bool CanTap(const engine::Node& control) const = 0;
    // Whether the control belongs to the gameplay screen (its pad waits for the board to rest).
    virtual bool OnGameplay(const engine::Node& control) const = 0;
    // A level is on screen and the board is still moving (falls, a step, the boards arriving):
    // pad taps, swipes, keys and moves wait for it, as a player does.
    virtual bool PlayBusy() const = 0;
    // A level is being played (the gameplay screen is up).
    virtual bool Playing() const = 0;
    // One command through the gameplay screen's handlers: U, D, L, R, Z to undo or Y to redo.
    virtual void Command(char letter) = 0;

    // The level list as it stands: whether it is shown, how many levels it has, the cell of
    // a level if one is bound now, the viewport, and the range of levels bound.
    struct ListProbe {
        bool shown = false;
        int32_t count = 0;
        engine::RectTransform* cell = nullptr;
        engine::RectTransform* viewport = nullptr;
        engine::RectTransform* content = nullptr;
        const engine::Node* scroller = nullptr; // the node that catches the list's drags
        int32_t firstBound = -1;
        int32_t lastBound = -1;
    };
    virtual ListProbe ProbeList(int32_t level) const = 0;
};

// Plays a parsed script into a world, one frame at a time: before each tick, Feed() puts this
// frame's input into engine::Input (a tap is a press, a held frame and a release at the
// centre of the control; a swipe and a list drag move over several frames), exactly as the
// platform would for a finger. The same runner serves the window and the headless app.
class ScriptRunner {
public:
    // How long a step may wait for its control or for the board before the script fails.
    static constexpr double kPatience = 60.0;

    ScriptRunner(std::vector<ScriptStep> steps, IScriptApp& app);

    // Window points to Input's pixels (origin bottom-left): the window's high-density scale
    // and its height in pixels. Headless: 1 and the simulated screen's height.
    void SetPointScale(float pixelsPerPoint, float heightPixels) {
        m_PixelsPerPoint = pixelsPerPoint;
        m_HeightPixels = heightPixels;
    }

    // Every control the script names exists. Empty when so; otherwise the first that does not.
    std::string Check() const;

    // Before each World::Tick.
    void Feed(engine::World& world);

    bool Done() const { return m_Index >= m_Steps.size() || !m_Error.empty(); }
    bool Failed() const { return !m_Error.empty(); }
    // Why the script stopped: a step that could not be done (never became possible in time)
    // or named something the app does not have at that moment.
    const std::string& Error() const { return m_Error; }
    // 2 when the script asked for something that is not there, 1 when the app never got there.
    int ErrorCode() const { return m_ErrorCode; }
    // Letters of `moves` steps handed to the game so far.
    int Commands() const { return m_Commands; }

private:
    void Next();
    void Fail(int code, const std::string& message);
    // Fails the step once it has waited too long for `what`; true then.
    bool Waited(engine::World& world, const char* what);
    void FeedTapControl(engine::World& world, const ScriptStep& step);
    void FeedTapList(engine::World& world, const ScriptStep& step);
    void FeedTapPoint(engine::World& world, const ScriptStep& step);
    void FeedSwipe(engine::World& world, const ScriptStep& step);
    void FeedKey(engine::World& world, const ScriptStep& step);
    void FeedMoves(engine::World& world, const ScriptStep& step);
    void FeedWait(engine::World& world, const ScriptStep& step);
    // A press, a held frame and a release at one point; true once released.
    bool Tap(engine::World& world, engine::Vec2 pixel);
    // A press at `from`, moves to `to` over the frames, still frames, a release; true once released.
    bool Drag(engine::World& world, engine::Vec2 from, engine::Vec2 to, int moveFrames, int stillFrames = 1);

    std::vector<ScriptStep> m_Steps;
    IScriptApp& m_App;
    size_t m_Index = 0;
    std::string m_Error;
    int m_ErrorCode = 0;
    int m_Commands = 0;
    float m_PixelsPerPoint = 1.0f;
    float m_HeightPixels = 1920.0f;

    // The step in progress.
    int m_Frame = 0;          // frames into the gesture
    double m_StepStart = -1.0; // when the step began waiting
    size_t m_Letter = 0;      // moves: the next letter
    bool m_Issued = false;    // moves: a letter went in and the board has not answered yet
    engine::Vec2 m_Last{-1.0f, -1.0f}; // the target's centre last frame (still for two frames before a tap)
    engine::Vec2 m_LastSize{-1.0f, -1.0f}; // the list's view size last frame (it grows in)
    int m_Still = 0;
    engine::Vec2 m_From, m_To;
    int m_Drags = 0;
    // The last drag was to pull a cell in view out from under a panel, from this list position.
    bool m_Pulling = false;
    engine::Vec2 m_PulledFrom{0.0f, 0.0f};
    bool m_Dragging = false;
    int m_DragStill = 1; // still frames before this drag lets go
};

struct App;

// The runner's view of the real app: screens by their template names, their controls by
// template field, the home screen's level list and the gameplay screen's handlers.
class AppScript : public IScriptApp {
public:
    explicit AppScript(App& app) : m_App(app) {}

    engine::Node* FindControl(const std::string& screen, const std::string& field, std::string& why) const override;
    bool CanTap(const engine::Node& control) const override;
    bool OnGameplay(const engine::Node& control) const override;
    bool PlayBusy() const override;
    bool Playing() const override;
    void Command(char letter) override;
    ListProbe ProbeList(int32_t level) const override;

    // The screens shown now, in the manager's order.
    std::vector<std::string> VisibleScreens() const;
    // `"screens":[...],"lists":{"normal":N,"hard":M}`: what is shown and the current level of
    // each list, the hint count and, when advertising runs, the ads on screen
    // (`"ads":["pfb_AdBanner"]`), for the closing line of a headless run.
    std::string StateJson() const;
    // `"SCREEN/FIELD":[x,y,w,h],...`: every interactive control of a shown screen or ad that is
    // itself shown, where it rests, in window pixels from the top-left of a window this tall.
    std::string ControlsJson(float windowHeight) const;

private:
    App& m_App;
};
