/*
 * Replays a string of commands on its own copy of the rules and draws it with its own sprites in
 * the board's frame. Play checks the letters, starts the rules from a full board, builds the nodes
 * and hides the real ones; Update feeds in commands as the board comes to rest and redraws; Stop
 * removes the nodes and restores what was hidden. A set m_Play marks a running playback, and
 * without it Update and Stop return at once.
 */
#include "ui/Watch.h"

#include <algorithm>

#include "board/Blocks.h"
#include "board/Grid.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "flow/MoveAdvisor.h"
#include "ui/ButtonEffect.h"
#include "ui/Result.h"
#include "worm/WormController.h"

using namespace engine;
namespace rules = sawdust::rules;

namespace {

GameManager* Game() { return GameManager::HasInstance() ? GameManager::Instance() : nullptr; }

// Play runs the whole string through this before starting, which is why Update can dereference the
// result without a check.
std::optional<rules::Command> CommandOf(char c) {
    switch (c) {
    case 'U': return rules::Command::Up;
    case 'D': return rules::Command::Down;
    case 'L': return rules::Command::Left;
    case 'R': return rules::Command::Right;
    default: return std::nullopt;
    }
}

} // namespace

std::string Watch::Best() {
    const GameManager* game = Game();
    return game && game->CurrentLevelConfig ? game->CurrentLevelConfig->Solution : std::string();
}

std::string Watch::Mine() {
    MoveAdvisor* advisor = MoveAdvisor::HasInstance() ? MoveAdvisor::Instance() : nullptr;
    return advisor ? advisor->PlayedCommands() : std::string();
}

void Watch::Start() {
    // The commands are fetched at the press, not at registration, so they belong to the level
    // current at that moment.
    if (best) best->Callback.AddListener([this] { Play(Best()); });
    if (mine) mine->Callback.AddListener([this] { Play(Mine()); });
}

void Watch::Hide(Node* node) {
    if (!node) return;
    // The earlier flag is stored because a node may already be inactive, and Stop must not switch
    // such a node on.
    m_Hidden.emplace_back(node, node->ActiveSelf());
    node->SetActive(false);
}

bool Watch::Play(const std::string& commands) {
    // A running playback ends first, even if this call then returns false; otherwise the nodes it
    // hid would be recorded as having been inactive.
    Stop();
    GameManager* game = Game();
    if (!game || !game->CurrentLevelConfig || !game->RawBlockManager || commands.empty()) return false;
    for (char c : commands) {
        if (!CommandOf(c)) {
            Log::Warning("Watch: " + game->CurrentLevelConfig->source + " has a solution with a letter that is no move");
            return false;
        }
    }
    m_Level = game->CurrentLevelConfig->LevelData.Rules();
    const LevelData& d = game->CurrentLevelConfig->LevelData;
    m_Play.emplace(m_Level, rules::State{rules::FullBoard(d.Width, d.Height), rules::kStartWorm, {}},
                   rules::Play::Options{.history = false, .ids = false});
    m_Commands = commands;
    m_Next = 0;
    m_Clock = 0.0;
    m_WonFor = -1.0;
    m_LastWon = false;
    m_Pressed = false;
    m_PressedFor = 0.0f;

    // The playback stands where the finished piece is: in the wood board's own frame.
    Node& board = game->RawBlockManager->GetNode();
    m_Root = GetWorld().CreateNode("Watch", &board);
    m_Root->SetLocalPosition({0.0f, 0.0f, 0.0f});
    // The playback starts from a full board, so one node a square is made up front and Draw reuses
    // them: a 5 by 4 board makes 20.
    const int cells = d.Width * d.Height;
    for (int i = 0; i < cells; ++i) {
        Node* cell = GetWorld().CreateNode("Cell", m_Root);
        cell->AddComponent<SpriteRenderer>(Art("wood_fill"), LevelDrawOrder::kWoodFill);
        Node* edge = GetWorld().CreateNode("Edge", cell);
        edge->AddComponent<SpriteRenderer>(Art("wood_edge_00"), LevelDrawOrder::kWoodEdge);
        m_Cells.push_back(cell);
    }
    // Head, body, tail: Draw pairs m_Worm by index with a parts array in this same order.
    for (const auto& [picture, order] : {std::pair{"worm_head", LevelDrawOrder::kWormHead},
                                         std::pair{"worm_body_0", LevelDrawOrder::kWormBody},
                                         std::pair{"worm_tail", LevelDrawOrder::kWormTail}}) {
        Node* piece = GetWorld().CreateNode(picture, m_Root);
        piece->AddComponent<SpriteRenderer>(Art(picture), order);
        m_Worm.push_back(piece);
    }
    for (RawBlock* cell : game->RawBlockManager->ListRaw) Hide(&cell->GetNode());
    if (game->WormController) Hide(&game->WormController->GetNode());
    // The screen's buttons wait under the playback: a tap there is the playback's own.
    if (screen && screen->CanvasComponent) screen->CanvasComponent->blocksRaycasts = false;
    Draw();
    return true;
}

void Watch::Stop() {
    if (!m_Play) return;
    // Read before the reset, which destroys the rules that hold the answer.
    m_LastWon = m_Play->Won();
    m_Play.reset();
    // Going backwards means that a node hidden twice ends with the state recorded first, the one
    // it had before the playback.
    for (auto it = m_Hidden.rbegin(); it != m_Hidden.rend(); ++it) {
        if (it->first->IsAlive()) it->first->SetActive(it->second);
    }
    m_Hidden.clear();
    if (m_Root) GetWorld().Destroy(m_Root);
    m_Root = nullptr;
    m_Cells.clear();
    m_Worm.clear();
    if (screen && screen->CanvasComponent) screen->CanvasComponent->blocksRaycasts = true;
}

void Watch::Draw() {
    const rules::State& s = m_Play->Current();
    size_t used = 0;
    for (int bit = 0; bit < 64; ++bit) {
        // Wood bits take the nodes in ascending order, so a node stands for no fixed square: with
        // bits 0 and 5 set, nodes 0 and 1 are placed and the loop below hides the others.
        if (!(s.wood >> bit & 1) || used == m_Cells.size()) continue;
        const rules::Cell c = rules::CellOfBit(bit);
        m_Cells[used]->SetLocalPosition(CellCentre({c.x, c.y}));
        m_Cells[used]->SetActive(true);
        ++used;
    }
    for (size_t i = used; i < m_Cells.size(); ++i) m_Cells[i]->SetActive(false);
    const rules::Cell parts[3] = {s.worm.head, s.worm.body, s.worm.tail};
    // A worm that is out of play or waiting to appear is still positioned, but not shown.
    const bool shown = rules::WormInPlay(s.worm) && !m_Play->Waiting();
    for (size_t i = 0; i < m_Worm.size(); ++i) {
        m_Worm[i]->SetLocalPosition(CellCentre({parts[i].x, parts[i].y}));
        m_Worm[i]->SetActive(shown);
        if (auto* sprite = m_Worm[i]->GetComponent<SpriteRenderer>()) sprite->flipX = s.facing.x < 0;
    }
}

void Watch::Update() {
    if (!m_Play) return;
    const float dt = GetWorld().UnscaledDeltaTime();
    // A press that began during the playback: short, it skips to the end; held, it speeds up.
    const Input& input = GetWorld().GetInput();
    const bool held = input.PointerHeld() || !input.Touches().empty();
    if (held && (m_Pressed || input.PointerDown() || !input.Touches().empty())) {
        m_Pressed = true;
        m_PressedFor += dt;
    } else if (m_Pressed) {
        // A release after 0.1 s counts as a tap; after 0.4 s it only drops the speed back to
        // normal.
        const bool tap = m_PressedFor < kHoldTime;
        m_Pressed = false;
        m_PressedFor = 0.0f;
        if (tap) {
            // To the end at once: the rest of the commands, each as soon as the board rests.
            while (!m_Play->Won() && m_Next < m_Commands.size()) {
                m_Play->AdvanceToRest();
                // A letter that comes when the rules take no moves is passed over, and m_Next
                // grows either way, so the loop ends.
                if (m_Play->TakesMoves()) m_Play->Submit(*CommandOf(m_Commands[m_Next]));
                ++m_Next;
            }
            m_Play->AdvanceToRest();
            m_LastWon = m_Play->Won();
            Stop();
            return;
        }
    }
    const float speed = m_Pressed && m_PressedFor >= kHoldTime ? kFast : 1.0f;
    // A frame of 0.016 s adds 16000 microseconds, or 64000 at kFast. The sum stays a double, so
    // fractions carry over to later frames and are cut only in the value given to Advance.
    m_Clock += static_cast<double>(dt) * speed * 1e6;
    m_Play->Advance(static_cast<rules::Time>(m_Clock));
    // At most one command a frame, and only at rest, so what one move sets falling has settled
    // before the next goes in.
    if (!m_Play->Won() && m_Play->AtRest() && m_Next < m_Commands.size()) {
        m_Play->Submit(*CommandOf(m_Commands[m_Next++]));
    }
    Draw();
    // Running out of commands without a win also ends the playback. The linger is counted in plain
    // dt, so a held finger does not shorten it; the -1 in m_WonFor means it has not begun.
    if (m_Play->Won() || (m_Next == m_Commands.size() && m_Play->AtRest())) {
        if (m_WonFor < 0) m_WonFor = 0;
        m_WonFor += dt;
        if (m_WonFor >= kLinger) Stop();
    }
}
