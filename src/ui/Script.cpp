/*
 * Parses a script's text into steps and plays them one frame at a time as pointer input, key input
 * or game commands. ParseScript cuts the text at semicolons and gives either the whole list of
 * steps or an error. Each call of ScriptRunner::Feed stands for one frame: it hands the current
 * step to the function for its kind, which waits until the app is ready, feeds the input over the
 * next calls and then moves on with Next. The runner asks about the app through IScriptApp;
 * AppScript answers from the UI manager, the ad overlays and the scene, and also reports screens
 * and controls as JSON text.
 */
#include "ui/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "progress/PlayerData.h"
#include "ui/AdOverlay.h"
#include "ui/App.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/PlayRoom.h"
#include "ui/Resume.h"
#include "ui/LevelList.h"
#include "ui/Swipe.h"
#include "ui/Tutorial.h"
#include "ui/UIBehavior.h"
#include "ui/UIManager.h"

namespace {

using engine::Quoted;
using engine::Vec2;

constexpr double kMaxWaitSeconds = 3600.0;

// The casts to unsigned char matter: std::isspace is undefined for a negative char, which bytes of
// non-ASCII text can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Compares byte by byte without regard to ASCII case. The length check comes first so that a
// prefix is no match ("lef" is not "left") and `b` is not read past its end.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Plain decimals only ("3", "0.5", ".25"): no sign, exponent, hex, inf or nan.
bool ParseDecimal(std::string_view text, double& out) {
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view part) { return part.find_first_not_of("0123456789") == std::string_view::npos; };
    // At least one digit is needed, so "." fails while "3." and ".25" pass. Only the first dot
    // splits the text: "1.2.3" leaves "2.3" as the fraction, which the digit check refuses.
    if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction)) return false;
    if (whole.size() > 9) return false; // nothing a script means is that large
    // strtod needs a terminated string, and a view may end in the middle of a longer text, hence
    // the copy.
    out = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

// Nine digits at most, so the largest value, 999999999, fits an int32_t without an overflow check.
// `out` is left as it was when the text is refused.
bool ParseCount(std::string_view text, int32_t& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    out = static_cast<int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10));
    return true;
}

// A field or screen name: letters, digits and underscores.
bool IsName(std::string_view s) {
    // std::all_of is true for an empty range, so an empty name has to be refused here.
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Why a step is wrong, or empty when it parsed.
std::string ParseStep(std::string_view text, ScriptStep& step) {
    // The verb ends at the first space or tab. A step of one word has no such place: the whole
    // text is the verb and the argument is empty, which each verb below refuses with its own
    // message.
    const size_t space = text.find_first_of(" \t");
    const std::string_view verb = text.substr(0, space);
    const std::string_view arg = space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
    if (verb == "tap") {
        // Tested before the slash and the comma, so "list 1/2" gets the message about level
        // numbers. Asking for "list" alone or "list" with a space leaves a screen whose name
        // merely begins with those letters to the next case.
        if (arg == "list" || arg.starts_with("list ")) {
            const std::string_view n = Trim(arg.substr(4));
            step.kind = ScriptStep::Kind::TapList;
            if (!ParseCount(n, step.level)) return "tap list wants a level number from 0, not " + Quoted(n);
            return {};
        }
        // The first slash splits the argument. A second one ends up in the field, where IsName
        // refuses it.
        if (const size_t slash = arg.find('/'); slash != std::string_view::npos) {
            step.kind = ScriptStep::Kind::TapControl;
            step.screen = std::string(arg.substr(0, slash));
            step.field = std::string(arg.substr(slash + 1));
            if (!IsName(step.screen) || !IsName(step.field))
                return "tap wants SCREEN/FIELD like pfb_Home/btnSettings, not " + Quoted(arg);
            return {};
        }
        if (const size_t comma = arg.find(','); comma != std::string_view::npos) {
            double x = 0, y = 0;
            if (!ParseDecimal(Trim(arg.substr(0, comma)), x) || !ParseDecimal(Trim(arg.substr(comma + 1)), y))
                return "tap X,Y wants two window coordinates like 540,960, not " + Quoted(arg);
            step.kind = ScriptStep::Kind::TapPoint;
            step.point = {static_cast<float>(x), static_cast<float>(y)};
            return {};
        }
        return "tap wants SCREEN/FIELD, list N or X,Y, not " + Quoted(arg);
    }
    if (verb == "scroll") {
        step.kind = ScriptStep::Kind::ScrollList;
        if (arg != "list" && !arg.starts_with("list ")) return "scroll wants list N, not " + Quoted(arg);
        const std::string_view n = Trim(arg.substr(4));
        if (!ParseCount(n, step.level)) return "scroll list wants a level number from 0, not " + Quoted(n);
        return {};
    }
    if (verb == "swipe") {
        static const std::array<std::pair<const char*, MOVE_DIRECTION>, 4> kDirections{{
            {"left", MOVE_DIRECTION::LEFT},
            {"right", MOVE_DIRECTION::RIGHT},
            {"up", MOVE_DIRECTION::UP},
            {"down", MOVE_DIRECTION::DOWN},
        }};
        // Directions match in either case, while the verb itself and the letters of a moves step
        // must be written exactly.
        for (const auto& d : kDirections) {
            if (SameLetters(arg, d.first)) {
                step.kind = ScriptStep::Kind::Swipe;
                step.direction = d.second;
                return {};
            }
        }
        return "swipe wants left, right, up or down, not " + Quoted(arg);
    }
    if (verb == "key") {
        step.kind = ScriptStep::Kind::Key;
        step.key = KeyByName(arg);
        if (step.key == engine::Key::Unknown)
            return "key wants a key name (Left, Right, Up, Down, Space, Enter, Escape, Backspace, Tab, Shift, Ctrl, A to Z, "
                   "0 to 9, F1 to F12, or a game pad's PadUp, PadDown, PadLeft, PadRight, PadA, PadB, PadX, PadY, PadLB, PadRB, "
                   "PadStart), not " + Quoted(arg);
        return {};
    }
    if (verb == "moves") {
        step.kind = ScriptStep::Kind::Moves;
        step.moves = std::string(arg);
        // Also npos for an empty argument, which is why emptiness has its own check before this
        // result is used.
        const size_t bad = arg.find_first_not_of("UDLRZY");
        if (arg.empty()) return "moves wants the letters U, D, L, R, Z and Y";
        // The bad character is cut out at its full UTF-8 length, so the message does not quote a
        // lone byte of a longer one.
        if (bad != std::string_view::npos)
            return "moves takes the letters U, D, L, R, Z and Y, not " +
                   Quoted(arg.substr(bad, engine::Utf8Length(arg, bad)));
        return {};
    }
    if (verb == "wait") {
        step.kind = ScriptStep::Kind::Wait;
        // Both ends are allowed: "wait 0" passes and is over on the first frame it is fed.
        if (!ParseDecimal(arg, step.seconds) || step.seconds > kMaxWaitSeconds)
            return "wait wants seconds from 0 to 3600 (like 2 or 0.5), not " + Quoted(arg);
        return {};
    }
    return "unknown step " + Quoted(verb) + " (the steps are tap, scroll, swipe, key, moves and wait)";
}

} // namespace

// Looks a key up by name without regard to case, first in the table, then as one letter or digit,
// then as F and a number. A lone "F" is the letter because the one-character case comes first.
// Gives Key::Unknown for anything else, which ParseStep turns into an error.
engine::Key KeyByName(std::string_view name) {
    using engine::Key;
    static const std::array<std::pair<const char*, Key>, 22> kNamed{{
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"Up", Key::Up},
        {"Down", Key::Down},
        {"Space", Key::Space},
        {"Enter", Key::Enter},
        {"Escape", Key::Escape},
        {"Backspace", Key::Backspace},
        {"Tab", Key::Tab},
        {"Shift", Key::Shift},
        {"Ctrl", Key::Ctrl},
        {"PadUp", Key::PadUp},
        {"PadDown", Key::PadDown},
        {"PadLeft", Key::PadLeft},
        {"PadRight", Key::PadRight},
        {"PadA", Key::PadA},
        {"PadB", Key::PadB},
        {"PadX", Key::PadX},
        {"PadY", Key::PadY},
        {"PadLB", Key::PadLeftShoulder},
        {"PadRB", Key::PadRightShoulder},
        {"PadStart", Key::PadStart},
    }};
    for (const auto& k : kNamed) {
        if (SameLetters(name, k.first)) return k.second;
    }
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Plain arithmetic on the enumerators: A to Z must be consecutive in engine::Key, as must
        // Num0 to Num9 and F1 to F12 in the cases below.
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int32_t n = 0;
        // "F12" gives n = 12 and so F1 + 11. "F0" and "F13" are out of range and fall through to
        // Unknown.
        if (ParseCount(name.substr(1), n) && n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    }
    return Key::Unknown;
}

// All or nothing: the first bad step empties the list already gathered, so a caller never gets
// half a script along with an error.
ParsedScript ParseScript(std::string_view text) {
    ParsedScript parsed;
    int position = 0;
    size_t begin = 0;
    // `begin` ends one past the text's size, since the last piece has no semicolon and sets `end`
    // to the size. The test is `<=` so that a piece starting exactly at the end, as after a final
    // semicolon, is still a valid substr start.
    while (begin <= text.size()) {
        size_t end = text.find(';', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = Trim(text.substr(begin, end - begin));
        begin = end + 1;
        if (piece.empty()) continue; // "a; b;" and "a;; b" read as two steps
        ScriptStep step;
        // Only pieces with text are counted, so in "a;; b" the second step is b. Messages use this
        // number, and it stays right whatever the spacing.
        step.position = ++position;
        step.text = std::string(piece);
        if (const std::string why = ParseStep(piece, step); !why.empty()) {
            parsed.error = "step " + std::to_string(position) + " " + Quoted(piece) + ": " + why;
            parsed.steps.clear();
            return parsed;
        }
        parsed.steps.push_back(std::move(step));
    }
    if (parsed.steps.empty()) parsed.error = "the script has no steps";
    return parsed;
}

// ---- runner ---------------------------------------------------------------------------------

namespace {

constexpr int kSwipeFrames = 4;
constexpr float kSwipeLength = 0.16f; // of the shorter side: twice what a swipe needs
constexpr int kListDragFrames = 8;
// Once the level's row is bound (it is near), the finger rests this long before it lets go,
// so the list does not fling past the level and the next drag has to bring it back; further
// away a drag lets go at once and the fling helps it along.
constexpr int kListDragStillFrames = 20;
constexpr float kListDragShare = 0.5f; // of the viewport's height per drag
constexpr float kListDragMinimum = 0.1f;
// Each finished drag renews the step's patience, so time alone would not end a search that keeps
// dragging; this count does.
constexpr int kMaxListDrags = 200;

// A rectangle in screen pixels with y growing upward, `min` being its lower left corner. Holds
// lets the inner rectangle stick out by `slack` pixels on each side, so rounding does not put a
// cell out of view.
struct PixelRect {
    Vec2 min, max;
    bool Holds(const PixelRect& inner, float slack) const {
        return inner.min.x >= min.x - slack && inner.min.y >= min.y - slack && inner.max.x <= max.x + slack &&
               inner.max.y <= max.y + slack;
    }
    Vec2 Centre() const { return (min + max) * 0.5f; }
};

// The two corners are sorted because a mirrored rect would give them the other way round, and the
// code that uses the result takes heights as max minus min.
PixelRect PixelsOf(const engine::UiSystem& ui, const engine::RectTransform& rect) {
    const Vec2 a = ui.ScreenPointOf(rect, {0.0f, 0.0f});
    const Vec2 b = ui.ScreenPointOf(rect, {1.0f, 1.0f});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// True when the graphic hit at the pixel belongs to the control or to a node below it, so a label
// on a button counts as the button. False when nothing is hit there.
bool Covers(const engine::UiSystem& ui, Vec2 pixel, const engine::Node& control) {
    const engine::Graphic* hit = ui.Raycast(pixel);
    if (!hit) return false;
    const engine::Node& n = hit->GetNode();
    return &n == &control || n.IsChildOf(&control);
}

// Heights across the view a list press may start at or a cell may be brought to.
constexpr int kListProbeRows = 48;

// Where a finger presses to move the list's content `shift` pixels up: a point on the list
// (a panel over part of it, like the welcome panel, takes the presses it covers) with the whole
// stroke on the screen, its middle as near the view's centre as can be. False when no part of
// the list can be pressed.
bool ListPress(const engine::UiSystem& ui, const PixelRect& view, const engine::Node& scroller, float shift,
               Vec2& press) {
    const Vec2 screen = ui.ScreenSize();
    const float height = view.max.y - view.min.y;
    const float width = view.max.x - view.min.x;
    bool found = false;
    float best = 0.0f;
    auto consider = [&](Vec2 p) {
        // The stroke is vertical, so only the height of its end needs checking against the screen.
        // The cover test is for the press point alone: what lies under the rest of the stroke is
        // not looked at.
        if (p.y + shift < 0.0f || p.y + shift > screen.y || !Covers(ui, p, scroller)) return;
        // Measures from the middle of the stroke, half a shift above the press. A tie keeps the
        // earlier candidate, so the order of the tries below matters.
        const float d = (Vec2{p.x, p.y + shift * 0.5f} - view.Centre()).Length();
        if (found && d >= best) return;
        found = true;
        best = d;
        press = p;
    };
    // The stroke centred on the view first: that is where it goes when nothing is in the way.
    consider({view.Centre().x, view.Centre().y - shift * 0.5f});
    if (found) return true;
    // The middle column is tried first, then those to its sides, each at 49 heights from the
    // bottom of the view to its top.
    for (const float across : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f}) {
        for (int j = 0; j <= kListProbeRows; ++j) {
            consider({view.min.x + width * across,
                      view.min.y + height * static_cast<float>(j) / static_cast<float>(kListProbeRows)});
        }
    }
    return found;
}

// Where in the view the cell can go: the middle of the stretch of heights, nearest the view's
// centre, at which the whole cell is in view and nothing but the list is over its centre, and
// how far either side of it the cell may land. False when there is no such stretch.
bool OpenCellHeight(const engine::UiSystem& ui, const PixelRect& view, const PixelRect& cell,
                    const engine::Node& scroller, float& y, float& slack) {
    // The heights tried are those of the cell's centre at which all of the cell is inside the
    // view. With a view from 0 to 960 and a cell 96 high they run from 48 to 912, in steps of 18.
    const float half = (cell.max.y - cell.min.y) * 0.5f;
    const float low = view.min.y + half, high = view.max.y - half;
    auto at = [&](int j) { return low + (high - low) * static_cast<float>(j) / static_cast<float>(kListProbeRows); };
    bool found = false;
    int start = -1;
    // Goes one step past the last height, where `open` is false by its first condition. Without
    // that step a stretch still open at the top of the view would never be closed and counted.
    for (int j = 0; j <= kListProbeRows + 1; ++j) {
        const bool open = j <= kListProbeRows && Covers(ui, {cell.Centre().x, at(j)}, scroller);
        if (open && start < 0) start = j;
        if (open || start < 0) continue;
        // The stretch runs from `start` to j - 1. With steps of 18 pixels, open heights 10 to 20
        // give the height of number 15 and a slack of 90 pixels; a stretch of one height gives a
        // slack of 0.
        const float middle = (at(start) + at(j - 1)) * 0.5f;
        if (!found || std::fabs(middle - view.Centre().y) < std::fabs(y - view.Centre().y)) {
            y = middle;
            slack = (at(j - 1) - at(start)) * 0.5f;
        }
        found = true;
        start = -1;
    }
    return found;
}

} // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, IScriptApp& app) : m_Steps(std::move(steps)), m_App(app) {}

// Looks up the control of each tap SCREEN/FIELD step without feeding any input, so a misspelt name
// in a late step is found before the first one runs. It asks whether the control exists, not
// whether it can be tapped now. Level numbers are not checked here, as the list's size is known
// only once it is shown.
std::string ScriptRunner::Check() const {
    for (const ScriptStep& step : m_Steps) {
        if (step.kind != ScriptStep::Kind::TapControl) continue;
        std::string why;
        if (!m_App.FindControl(step.screen, step.field, why))
            return "step " + std::to_string(step.position) + " " + Quoted(step.text) + ": " + why;
    }
    return {};
}

// Moves to the next step and clears what the last one kept. A negative m_StepStart means not yet
// fed; m_Frame at 0 means no input has begun, which the step functions use to decide whether to
// look for readiness or carry on a press. State added for one kind of step must be cleared here
// too, or it leaks into the next.
void ScriptRunner::Next() {
    ++m_Index;
    m_Frame = 0;
    m_StepStart = -1.0;
    m_Letter = 0;
    m_Issued = false;
    m_Last = {-1.0f, -1.0f};
    m_LastSize = {-1.0f, -1.0f};
    m_Still = 0;
    m_Drags = 0;
    m_Pulling = false;
    m_Dragging = false;
}

// Records the error against the current step and leaves the index on it. Code 2 is for a script
// that names something the app does not have (a control, a rect, a level past the list's end);
// code 1 is for an app that never got to where the step could be done.
void ScriptRunner::Fail(int code, const std::string& message) {
    const ScriptStep& step = m_Steps[m_Index];
    m_Error = "step " + std::to_string(step.position) + " " + Quoted(step.text) + ": " + message;
    m_ErrorCode = code;
}

// Called on each frame a step cannot go on, and fails the step once its patience has run out. The
// callers return either way, so the result only tells whether the step has just failed. Unscaled
// time is used, so a game time that is slowed or stopped does not stretch the wait.
bool ScriptRunner::Waited(engine::World& world, const char* what) {
    if (world.UnscaledTime() - m_StepStart <= kPatience) return false;
    Fail(1, std::string("gave up after ") + std::to_string(static_cast<int>(kPatience)) + " s waiting for " + what);
    return true;
}

void ScriptRunner::Feed(engine::World& world) {
    if (Done()) return;
    // The clock starts when the step is first fed, not when the one before it ended, and serves
    // both as the start of the patience and as the start of a wait step.
    if (m_StepStart < 0.0) m_StepStart = world.UnscaledTime();
    const ScriptStep& step = m_Steps[m_Index];
    switch (step.kind) {
    case ScriptStep::Kind::TapControl: FeedTapControl(world, step); break;
    case ScriptStep::Kind::TapList:
    case ScriptStep::Kind::ScrollList: FeedTapList(world, step); break;
    case ScriptStep::Kind::TapPoint: FeedTapPoint(world, step); break;
    case ScriptStep::Kind::Swipe: FeedSwipe(world, step); break;
    case ScriptStep::Kind::Key: FeedKey(world, step); break;
    case ScriptStep::Kind::Moves: FeedMoves(world, step); break;
    case ScriptStep::Kind::Wait: FeedWait(world, step); break;
    }
}

// Holds the pointer down for calls 0 and 1 and lifts it on call 2, which returns true. The first
// call already leaves m_Frame above 0, and callers take that as the sign to keep going without
// checking again.
bool ScriptRunner::Tap(engine::World& world, Vec2 pixel) {
    engine::Input& input = world.GetInput();
    const int frame = m_Frame++;
    input.SetPointer(pixel, frame < 2);
    return frame >= 2;
}

// Presses on call 0, moves in even parts, rests at the end and then lifts, returning true on the
// lift. With 8 move and 20 still frames: calls 1 to 8 move, 9 to 28 hold, 29 lifts. The same
// `from` and `to` must be passed on each call, since the position is worked out afresh from
// m_Frame.
bool ScriptRunner::Drag(engine::World& world, Vec2 from, Vec2 to, int moveFrames, int stillFrames) {
    engine::Input& input = world.GetInput();
    const int frame = m_Frame++;
    if (frame == 0) {
        input.SetPointer(from, true);
        return false;
    }
    if (frame <= moveFrames) {
        const float t = static_cast<float>(frame) / static_cast<float>(moveFrames);
        input.SetPointer(from + (to - from) * t, true);
        return false;
    }
    // Still frames before the lift, as a finger comes to a stop.
    input.SetPointer(to, frame <= moveFrames + stillFrames);
    return frame > moveFrames + stillFrames;
}

void ScriptRunner::FeedTapControl(engine::World& world, const ScriptStep& step) {
    // The control is looked up again on each frame until the press begins. From then on only
    // m_From is used, so a control that hides or moves in answer to the press does not break off
    // the tap.
    if (m_Frame == 0) {
        std::string why;
        engine::Node* control = m_App.FindControl(step.screen, step.field, why);
        if (!control) return Fail(2, why);
        engine::RectTransform* rect = control->GetComponent<engine::RectTransform>();
        if (!rect) return Fail(2, step.screen + "/" + step.field + " has no rect to tap");
        const engine::UiSystem& ui = engine::UiSystem::Of(world);
        const Vec2 centre = ui.ScreenPointOf(*rect);
        // A moving board holds up only controls of the gameplay screen; those of other screens can
        // be tapped meanwhile. Covers is asked at the centre because that is the point that will
        // be pressed.
        const bool ready = !(m_App.OnGameplay(*control) && m_App.PlayBusy()) && m_App.CanTap(*control) &&
                           Covers(ui, centre, *control);
        // Held still for two frames: a panel that is still scaling in is not tapped mid-way.
        m_Still = ready && centre == m_Last ? m_Still + 1 : 0;
        m_Last = centre;
        // m_Last starts off the screen, so a fresh step sees counts of 0, 1 and 2 and presses on
        // its third frame at the earliest. A frame that is not ready, or any change of the centre,
        // starts the count again.
        if (m_Still < 2) {
            Waited(world, m_App.OnGameplay(*control) && m_App.PlayBusy()
                              ? "the board to come to rest"
                              : "the control to be shown, interactable, uncovered and still");
            return;
        }
        m_From = centre;
    }
    if (Tap(world, m_From)) Next();
}

void ScriptRunner::FeedTapPoint(engine::World& world, const ScriptStep& step) {
    // The script counts window points from the top left, the pointer takes pixels from the bottom
    // left. With 2 pixels a point and a height of 1920 pixels, "100,200" becomes 200,1520. Nothing
    // is waited for: the tap goes to whatever is at that place.
    const Vec2 pixel{step.point.x * m_PixelsPerPoint, m_HeightPixels - step.point.y * m_PixelsPerPoint};
    if (Tap(world, pixel)) Next();
}

void ScriptRunner::FeedSwipe(engine::World& world, const ScriptStep& step) {
    if (m_Frame == 0) {
        if (m_App.PlayBusy()) {
            Waited(world, "the board to come to rest");
            return;
        }
        const engine::UiSystem& ui = engine::UiSystem::Of(world);
        const Vec2 screen = ui.ScreenSize();
        // Measured on the shorter side so that the stroke is equally long whichever way it goes:
        // 172.8 pixels on a 1080 by 1920 screen.
        const float length = kSwipeLength * std::min(screen.x, screen.y);
        const GridPos step1 = StepOf(step.direction);
        const Vec2 offset{static_cast<float>(step1.x) * length, static_cast<float>(step1.y) * length};
        // The play area: the point nearest the middle of the window whose press reaches no
        // control, with room for the whole stroke.
        bool found = false;
        float best = 0.0f;
        constexpr int kColumns = 9, kRows = 15;
        // Tries the inner points of a 9 by 15 grid, leaving out those on the window's edges. On
        // 1080 by 1920 pixels they are 120 apart across and 128 up.
        for (int j = 1; j < kRows; ++j) {
            for (int i = 1; i < kColumns; ++i) {
                const Vec2 p{screen.x * static_cast<float>(i) / kColumns, screen.y * static_cast<float>(j) / kRows};
                const Vec2 q = p + offset;
                if (q.x < 0 || q.y < 0 || q.x > screen.x || q.y > screen.y || IsOnControl(ui, p)) continue;
                const float d = (p - screen * 0.5f).Length();
                if (!found || d < best) {
                    found = true;
                    best = d;
                    m_From = p;
                }
            }
        }
        // Fails at once instead of waiting: the board is already at rest here, and the search has
        // covered the whole grid.
        if (!found) return Fail(1, "no free place on the window to swipe on");
        m_To = m_From + offset;
    }
    if (Drag(world, m_From, m_To, kSwipeFrames)) Next();
}

void ScriptRunner::FeedKey(engine::World& world, const ScriptStep& step) {
    // The board is asked about only before the press. The key may itself set the board moving, and
    // checking again on the second frame would keep the key held down until it rested.
    if (m_Frame == 0 && m_App.PlayBusy()) {
        Waited(world, "the board to come to rest");
        return;
    }
    // Down on the first frame and up on the second, so the game sees a full press and release
    // before the next step begins.
    world.GetInput().SetKey(step.key, m_Frame == 0);
    if (m_Frame++ >= 1) Next();
}

// Sends at most one letter a call, straight to the app and not through the pointer or keys. The
// readiness test runs before each letter, so a command that sets the board moving delays the one
// after it.
void ScriptRunner::FeedMoves(engine::World& world, const ScriptStep& step) {
    // A move after a win waits for the next level, as a player's would.
    if (!m_App.Playing() || m_App.PlayBusy()) {
        Waited(world, m_App.Playing() ? "the board to come to rest" : "a level to play");
        return;
    }
    m_StepStart = world.UnscaledTime(); // each letter has its own patience
    m_App.Command(step.moves[m_Letter]);
    ++m_Commands;
    // The letter is read before this bound is checked, which relies on `moves` not being empty;
    // ParseStep refuses an empty one.
    if (++m_Letter >= step.moves.size()) Next();
}

void ScriptRunner::FeedWait(engine::World& world, const ScriptStep& step) {
    // The small allowance takes up rounding in the clock, so a wait that falls short by a hair
    // does not cost one more frame.
    if (world.UnscaledTime() - m_StepStart >= step.seconds - 1e-9) Next();
}

// Serves both tap list and scroll list, in three states: a drag under way, a tap under way, or
// looking at the list to choose what to do next. The looking is done afresh after each drag, since
// a drag can bring other rows into being and may carry further than asked. A scroll ends once the
// cell is in view and could be tapped, or is in view but can be brought no further out.
void ScriptRunner::FeedTapList(engine::World& world, const ScriptStep& step) {
    // Must be tested before m_Frame, which drags and taps share: a drag's later frames would
    // otherwise be taken for a tap at m_From.
    if (m_Dragging) {
        if (Drag(world, m_From, m_To, kListDragFrames, m_DragStill)) {
            // Back to looking. Clearing m_Still and m_Last makes the list prove anew that it has
            // stopped, so a fling after the lift is waited out.
            m_Dragging = false;
            m_StepStart = world.UnscaledTime(); // each drag has its own patience; the count bounds them
            m_Frame = 0;
            m_Still = 0;
            m_Last = {-1.0f, -1.0f};
        }
        return;
    }
    if (m_Frame > 0) {
        if (Tap(world, m_From)) Next();
        return;
    }
    const IScriptApp::ListProbe probe = m_App.ProbeList(step.level);
    // A list without levels is waited for like one that is hidden, so a list still being filled
    // does not fail the step.
    if (!probe.shown || !probe.viewport || !probe.content || !probe.scroller || probe.count == 0) {
        Waited(world, "the level list to be shown");
        return;
    }
    if (step.level >= probe.count)
        return Fail(2, "the list shown has levels 0 to " + std::to_string(probe.count - 1));
    const engine::UiSystem& ui = engine::UiSystem::Of(world);
    const PixelRect view = PixelsOf(ui, *probe.viewport);
    const Vec2 viewSize = view.max - view.min;
    // Right after start-up the list is still scaled down to nothing before it grows in: a drag
    // worked out from that view would be no drag at all, and the press a tap on a cell.
    if (viewSize.y < 1.0f) {
        Waited(world, "the level list to be shown");
        return;
    }
    // The list first comes to rest (a fling, the grow-in, a jump to the current level).
    const Vec2 contentAt = ui.ScreenPointOf(*probe.content);
    // The view's size is compared as well as the content's place, because a view still growing can
    // leave that one point where it was.
    m_Still = contentAt == m_Last && viewSize == m_LastSize ? m_Still + 1 : 0;
    m_Last = contentAt;
    m_LastSize = viewSize;
    if (m_Still < 2) {
        Waited(world, "the level list to stop moving");
        return;
    }
    float shift = 0.0f; // how far the finger should move the content, in pixels up
    // Taken before the flag is cleared, so only a pull made just before this look can count as one
    // that moved nothing.
    const bool wasPulling = m_Pulling;
    m_Pulling = false;
    if (probe.cell) {
        const PixelRect cell = PixelsOf(ui, *probe.cell);
        const engine::Node& cellNode = probe.cell->GetNode();
        // Where the cell should end up and how far off it may land. These values stand when the
        // cell is in view and no better height is found.
        float open = view.Centre().y, slack = viewSize.y * 0.5f;
        if (view.Holds(cell, 1.0f)) {
            const bool covered = !Covers(ui, cell.Centre(), cellNode);
            // Under something that is not the list (a panel over part of it): a player drags
            // the cell out from under it, to where nothing is in front.
            const bool elsewhere = covered && !Covers(ui, cell.Centre(), *probe.scroller) &&
                                   OpenCellHeight(ui, view, cell, *probe.scroller, open, slack) &&
                                   std::fabs(open - cell.Centre().y) > 1.0f;
            // The list rests where the last pull started: it is at its end and the cell can come
            // no further out. In view is all a scroll asks; a tap cannot reach the cell.
            const bool stuck = elsewhere && wasPulling && contentAt == m_PulledFrom;
            if (stuck && step.kind == ScriptStep::Kind::ScrollList) return Next();
            if (stuck) {
                return Fail(1, "level " + std::to_string(step.level) +
                                   "'s cell stays covered at the end of the list: nothing can bring it out to tap");
            }
            m_Pulling = elsewhere;
            m_PulledFrom = contentAt;
            if (!elsewhere) {
                // A covered cell gets here when no open height exists or it is already within a
                // pixel of one. Dragging would not help, so the step waits for whatever is in
                // front to go away.
                if (!m_App.CanTap(cellNode) || covered) {
                    Waited(world, "the level's cell to be interactable and uncovered");
                    return;
                }
                if (step.kind == ScriptStep::Kind::ScrollList) return Next();
                m_From = cell.Centre();
                // Puts the pointer down on this frame. The result is false on a first call and can
                // be dropped; later frames go through the m_Frame branch at the top.
                Tap(world, m_From);
                return;
            }
        } else if (!OpenCellHeight(ui, view, cell, *probe.scroller, open, slack)) {
            // The cell is bound but not fully in view, and no height is open for it: aim for the
            // middle, which at least brings it into view.
            open = view.Centre().y;
            slack = viewSize.y * 0.5f;
        }
        // Positive moves the content up, since pixels grow upward: a cell centred at 300 that
        // should be at 500 needs a shift of 200.
        shift = open - cell.Centre().y;
        // Too short to be taken as a drag, and a drag made long enough would carry the cell past
        // where it can go: first away from there, so the way back is long enough.
        const float minimum = kListDragMinimum * viewSize.y;
        // In a view 1000 high the minimum is 100. A needed shift of 30 with a slack of 50 would
        // overshoot by 70, so the list goes 100 the other way and the next look needs 130, a
        // proper drag. With a slack of 80 the overshoot is allowed, and the shift is lengthened to
        // 100 further down.
        if (std::fabs(shift) < minimum && minimum - std::fabs(shift) > slack) shift = shift < 0 ? minimum : -minimum;
    } else {
        // Rows run downward: a level past the ones bound is further down, below the view.
        const bool below = probe.lastBound < 0 || step.level > probe.lastBound;
        // The row is not bound, so its place is unknown: go half a view at a time towards it and
        // look again. With no row bound at all the search starts downward.
        shift = (below ? 1.0f : -1.0f) * kListDragShare * (view.max.y - view.min.y);
    }
    if (++m_Drags > kMaxListDrags) return Fail(1, "the list never brought level " + std::to_string(step.level) + " into view");
    const float limit = kListDragShare * (view.max.y - view.min.y);
    // A longer way is covered in several drags: in a view 1000 high, a cell 1300 away gets a drag
    // of 500 first.
    shift = std::clamp(shift, -limit, limit);
    // Well beyond the drag threshold, so the list takes it as a drag and not as a tap on a cell.
    const float minimum = kListDragMinimum * (view.max.y - view.min.y);
    if (std::fabs(shift) < minimum) shift = shift < 0 ? -minimum : minimum;
    if (!ListPress(ui, view, *probe.scroller, shift, m_From)) {
        // No drag was made, so it is not counted. m_StepStart is not renewed here either, which
        // leaves the patience to end a wait for a list that stays covered.
        --m_Drags;
        Waited(world, "the level list to be uncovered");
        return;
    }
    m_To = {m_From.x, m_From.y + shift};
    m_Dragging = true;
    m_DragStill = probe.cell ? kListDragStillFrames : 1;
    // From zero, so that the call below is the press itself. Its result is false on that first
    // call, and the following frames carry on through m_Dragging.
    m_Frame = 0;
    Drag(world, m_From, m_To, kListDragFrames, m_DragStill);
}

// ---- the app --------------------------------------------------------------------------------

namespace {

bool Shown(const UIBehavior& screen) {
    if (!screen.IsVisible()) return false;
    // The tutorial keeps its group up and shows its steps one panel at a time.
    if (const auto* tutorial = dynamic_cast<const pfb_TutorialPanel*>(&screen)) {
        for (const engine::Node* panel : tutorial->tutorial) {
            if (panel && panel->ActiveInHierarchy()) return true;
        }
        return false;
    }
    return true;
}

std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

// Searches the UI manager's screens, then the ad overlays where there are any. On failure it
// returns null and fills `why` with the names that would have worked. A control that is found may
// still be hidden; CanTap decides that.
engine::Node* AppScript::FindControl(const std::string& screen, const std::string& field, std::string& why) const {
    const UIManager* ui = m_App.ui;
    const UIBehavior* found = ui ? ui->Find(screen) : nullptr;
    if (!found && m_App.adOverlays) found = m_App.adOverlays->Find(screen);
    if (!found) {
        std::vector<std::string> screens = UIManager::ScreenNames();
        if (m_App.adOverlays) screens.insert(screens.end(), AdOverlays::ScreenNames().begin(), AdOverlays::ScreenNames().end());
        why = "there is no screen " + Quoted(screen) + " (the screens are " + Names(screens) + ")";
        return nullptr;
    }
    if (engine::Node* node = found->Control(field)) return node;
    std::vector<std::string> fields;
    for (const auto& entry : found->Controls()) fields.push_back(entry.first);
    why = screen + " has no control " + Quoted(field) + " (it has " + (fields.empty() ? "none" : Names(fields)) + ")";
    return nullptr;
}

// Asks for the node to be active, its screen to be shown and interactable, and then each kind of
// button component it carries to be enabled. A control with none of these components passes the
// later checks. Whether something lies in front is not asked here; the runner tests that with
// Covers.
bool AppScript::CanTap(const engine::Node& control) const {
    if (!control.ActiveInHierarchy()) return false;
    const auto* screen = control.GetComponentInParent<UIBehavior>();
    if (screen && (!Shown(*screen) || !screen->IsInteractable())) return false;
    if (const auto* b = control.GetComponent<ButtonEffect>(); b && !b->interactable) return false;
    if (const auto* b = control.GetComponent<Gameplay_Button>(); b && !b->interactable) return false;
    if (const auto* s = control.GetComponent<engine::Selectable>(); s && !s->IsInteractable()) return false;
    return true;
}

bool AppScript::OnGameplay(const engine::Node& control) const {
    const UIManager* ui = m_App.ui;
    if (!ui || !ui->pfb_Gameplay) return false;
    const engine::Node* screen = &ui->pfb_Gameplay->GetNode();
    return &control == screen || control.IsChildOf(screen);
}

// False while the gameplay screen is hidden, even if the scene is moving, so steps on other
// screens are not held up by a board nobody sees.
bool AppScript::PlayBusy() const {
    const UIManager* ui = m_App.ui;
    return ui && ui->pfb_Gameplay && ui->pfb_Gameplay->IsVisible() && !SceneAtRest(m_App.scene);
}

// Says whether a level is open for commands, not whether the board is still: FeedMoves asks
// PlayBusy for that as well. A won level is not playable, though its screen may still be up.
bool AppScript::Playing() const {
    const UIManager* ui = m_App.ui;
    const GameManager* game = m_App.scene.game;
    return ui && ui->pfb_Gameplay && ui->pfb_Gameplay->IsVisible() && ui->pfb_Gameplay->IsInteractable() && game &&
           !game->win;
}

// Calls the gameplay screen's own handlers. A letter is dropped without a word when there is no
// such screen, so callers should ask Playing first.
void AppScript::Command(char letter) {
    pfb_Gameplay* screen = m_App.ui ? m_App.ui->pfb_Gameplay : nullptr;
    if (!screen) return;
    switch (letter) {
    case 'U': screen->OnUp(); break;
    case 'D': screen->OnDown(); break;
    case 'L': screen->OnLeft(); break;
    case 'R': screen->OnRight(); break;
    case 'Z': screen->OnUndo(); break;
    case 'Y': screen->OnRedo(); break;
    default: break;
    }
}

IScriptApp::ListProbe AppScript::ProbeList(int32_t level) const {
    ListProbe probe;
    const UIManager* ui = m_App.ui;
    const pfb_Home* home = ui ? ui->pfb_Home : nullptr;
    const MenuZone* zone = home ? home->MenuZone : nullptr;
    // An empty probe, with `shown` false, makes the runner wait for the list instead of failing.
    if (!zone || !zone->scrollView) return probe;
    probe.shown = Shown(*home) && home->IsInteractable() && zone->GetNode().ActiveInHierarchy();
    probe.content = zone->Content;
    probe.scroller = &zone->scrollView->GetNode();
    // A scroll view with no viewport of its own is measured by its own rect.
    probe.viewport = zone->scrollView->viewport ? zone->scrollView->viewport
                                                : zone->scrollView->GetComponent<engine::RectTransform>();
    for (const MenuZone::PackMenuItem* row : zone->BigData) {
        // A row holds up to two levels and either may be missing: two full rows and one with a
        // single level give 5, so the levels run from 0 to 4.
        probe.count += (row->LevelConfig01 ? 1 : 0) + (row->LevelConfig02 ? 1 : 0);
    }
    // The first entry tells which kind of level the list holds now; an empty list counts as not
    // hard.
    const bool hard = !zone->BigData.empty() && zone->BigData.front()->LevelConfig01 &&
                      zone->BigData.front()->LevelConfig01->LevelData.hard;
    for (const Menu_HorItem* row : zone->ListUIItems) {
        if (!row || !row->GetNode().ActiveInHierarchy()) continue;
        for (const Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) {
            // Cells are matched by number, so one that still carries a level of the other kind has
            // to be left out, or it could be taken for the level wanted.
            if (!cell || !cell->GetNode().ActiveInHierarchy() || cell->LevelData.hard != hard) continue;
            const int32_t n = cell->LevelData.Level;
            // A negative bound means that nothing is bound yet. Both bounds cover the matching
            // cells seen, whichever order the rows come in.
            if (probe.firstBound < 0 || n < probe.firstBound) probe.firstBound = n;
            probe.lastBound = std::max(probe.lastBound, n);
            if (n != level) continue;
            // The button is the target when the cell has one, as the runner presses the centre of
            // this rect and puts the cover and interactable tests to its node.
            const engine::Node& target = cell->btnClick ? cell->btnClick->GetNode() : cell->GetNode();
            probe.cell = target.GetComponent<engine::RectTransform>();
        }
    }
    return probe;
}

std::vector<std::string> AppScript::VisibleScreens() const {
    std::vector<std::string> names;
    if (!m_App.ui) return names;
    for (const UIBehavior* screen : m_App.ui->listPopup) {
        if (Shown(*screen)) names.push_back(screen->GetNode().Name());
    }
    return names;
}

// Writes the members of a JSON object without the braces around them, so the caller can add its
// own, for example "screens":["pfb_Home"],"lists":{"normal":12,"hard":3},"hints":5. Names go in
// unescaped and so must hold no quotes or backslashes.
std::string AppScript::StateJson() const {
    std::string out = "\"screens\":[";
    const std::vector<std::string> names = VisibleScreens();
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ",\"" : "\"") + names[i] + "\"";
    out += "],\"lists\":{";
    if (const PlayerData* data = m_App.scene.playerData) {
        out += "\"normal\":" + std::to_string(data->CurrentLevel()) + ",\"hard\":" + std::to_string(data->CurrentHardLevel());
    }
    out += "}";
    if (const PlayerData* data = m_App.scene.playerData) out += ",\"hints\":" + std::to_string(data->HintCount());
    // A level left mid-play offers to take it up again until its first command.
    if (const UIManager* ui = UIManager::Instance(); ui && ui->pfb_Gameplay && ui->pfb_Gameplay->keeper &&
                                                     ui->pfb_Gameplay->keeper->Offered()) {
        // Written only while the offer stands; a reader must take a missing member as false.
        out += ",\"continue\":true";
    }
    // The ads on screen, apart from the screens: they come and go on their own.
    if (const AdOverlays* ads = m_App.adOverlays) {
        // With ad overlays present this list is written even when empty. Without them the member
        // is left out.
        out += ",\"ads\":[";
        bool first = true;
        for (const std::string& name : AdOverlays::ScreenNames()) {
            const UIBehavior* overlay = ads->Find(name);
            if (!overlay || !Shown(*overlay)) continue;
            out += (first ? "\"" : ",\"") + name + "\"";
            first = false;
        }
        out += "]";
    }
    return out;
}

std::string AppScript::ControlsJson(float windowHeight) const {
    std::string out;
    auto rectJson = [](const engine::Rect& r) {
        // Edges rounded, not sizes: controls that touch still touch, never overlap by a point.
        const long left = std::lround(r.x), top = std::lround(r.y);
        // A control from 0 to 10.4 and its neighbour from 10.4 to 20.8 become 0 to 10 and 10 to
        // 21, so the second is 11 wide and the shared edge stays shared.
        const long right = std::lround(r.x + r.w), bottom = std::lround(r.y + r.h);
        return "[" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right - left) + "," +
               std::to_string(bottom - top) + "]";
    };
    // Appends one screen's controls to `out`. The comma depends on whether `out` is still empty,
    // so the entries of all screens join into one list however many of them add nothing.
    auto list = [&](const UIBehavior& screen) {
        if (!Shown(screen)) return;
        for (const auto& [field, node] : screen.Controls()) {
            if (!node || !node->ActiveInHierarchy() || !IsInteractiveControl(*node)) continue;
            const auto* rect = node->GetComponent<engine::RectTransform>();
            if (!rect) continue;
            // The key has the SCREEN/FIELD form that a tap step takes. Like StateJson, the text
            // has no braces around it and the names are not escaped.
            out += (out.empty() ? "\"" : ",\"") + screen.GetNode().Name() + "/" + field +
                   "\":" + rectJson(WindowRectAtRest(*rect, windowHeight));
        }
    };
    if (m_App.ui) {
        for (const UIBehavior* screen : m_App.ui->listPopup) list(*screen);
    }
    if (const AdOverlays* ads = m_App.adOverlays) {
        for (const std::string& name : AdOverlays::ScreenNames()) {
            if (const UIBehavior* overlay = ads->Find(name)) list(*overlay);
        }
    }
    return out;
}
