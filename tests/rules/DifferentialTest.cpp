// The rules model against the real game in simulated time. Both get the same commands at the
// same moments, also while the worm is still moving and wood is still falling; after every
// frame the wood, the worm, the gates and the win must be the same, and so must the answer to
// every command.
#include <bit>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/Blocks.h"
#include "board/LevelData.h"
#include "board/RawBlockManager.h"
#include "flow/GameManager.h"
#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"
#include "rules/Play.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

namespace sawdust::rules {
namespace {

// A frame of 1/64 s is exact in binary, so the game's frames end on whole microseconds and a
// command sent between two frames is sent at a moment the model can name exactly.
constexpr float kFrame = 1.0f / 64.0f;
constexpr Time kFrameTime = 15'625;

Level RulesLevel(const LevelData& d) {
    Wood blueprint = 0;
    bool reachable = true;
    for (const GridPos& p : d.ListPosBluePrintBlock) {
        if (p.x < 1 || p.x > d.Width || p.y < 1 || p.y > d.Height) reachable = false;
        else blueprint |= CellBit(p.x, p.y);
    }
    return {d.Width, d.Height, blueprint, reachable};
}

std::string Picture(Wood wood, const Worm& w) {
    std::string out;
    for (int y = 9; y >= 1; --y) {
        for (int x = -5; x <= 10; ++x) {
            const Cell c{x, y};
            char ch = (CellBit(c) & wood) ? '#' : '.';
            if (c == w.head) ch = 'H';
            else if (c == w.body) ch = 'B';
            else if (c == w.tail) ch = 'T';
            out += ch;
        }
        out += '\n';
    }
    return out;
}

// The game and the model side by side, one frame at a time.
class Pair {
public:
    explicit Pair(const LevelConfig& config)
        : m_Game(config, false), m_Play(Play::NewLevel(RulesLevel(config.LevelData))) {
        m_Play.SetLog(&m_Log);
    }

    Time Now() const { return m_Play.Now(); }
    const Play& Model() const { return m_Play; }
    bool ModelWon() const { return m_Play.Won(); }
    // The model's rest: nothing pending and the worm takes commands.
    bool AtRest() const { return m_Play.AtRest(); }

    // Sends a command to both at the current moment; returns what went wrong, or "".
    std::string Send(char letter) {
        const LevelScene& s = m_Game.Scene();
        WormController* worm = s.worm;
        const Command c = letter == 'U' ? Command::Up : letter == 'D' ? Command::Down : letter == 'L' ? Command::Left
                        : letter == 'R' ? Command::Right : Command::Undo;
        bool gameOpen = false;
        if (c == Command::Undo) {
            // As the undo button: only while the worm's own flag is up, never once won. The
            // worm may still refuse; an undo was taken when the history shrank.
            const size_t before = UndoManager::Instance()->movementDatas.size();
            if (worm->CanMove && !s.game->win) worm->UndoMovement();
            gameOpen = UndoManager::Instance()->movementDatas.size() < before;
        } else {
            gameOpen = !s.game->win && worm->CanMove && !worm->waitingToMove && s.game->CanMove();
            worm->Move(c == Command::Up ? MOVE_DIRECTION::UP : c == Command::Down ? MOVE_DIRECTION::DOWN
                       : c == Command::Left ? MOVE_DIRECTION::LEFT : MOVE_DIRECTION::RIGHT);
        }
        const Reply reply = m_Play.Submit(c);
        ++m_Sent;
        const bool taken = c == Command::Undo ? reply == Reply::Undone : reply != Reply::Closed;
        if (taken != gameOpen)
            return std::string("command ") + letter + ": the game " + (gameOpen ? "took" : "refused") + " it, the model " +
                   (reply != Reply::Closed ? "took" : "refused") + " it";
        return Compare(std::string("after command ") + letter);
    }

    // One frame on both; returns what differs after it, or "".
    std::string Tick() {
        m_Game.World().Tick(kFrame);
        m_Play.Advance(m_Play.Now() + kFrameTime);
        return Compare("after a frame");
    }

    std::string Compare(const std::string& when) const {
        const LevelScene& s = m_Game.Scene();
        Wood wood = 0;
        int count = 0;
        for (const RawBlock* cell : s.wood->ListRaw) {
            if (!cell->IsAvailable) continue;
            wood |= CellBit(cell->Position.x, cell->Position.y);
            ++count;
        }
        const auto w = m_Game.Worm();
        const Worm worm{{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}};
        const State& m = m_Play.Current();
        std::ostringstream out;
        if (count != std::popcount(wood)) out << "two wood cells share a place in the game; ";
        if (wood != m.wood || worm != m.worm) out << "the boards differ; ";
        if (s.game->win != m_Play.Won()) out << "won: game " << s.game->win << ", model " << m_Play.Won() << "; ";
        if (s.worm->CanMove != m_Play.CanMove()) out << "CanMove: game " << s.worm->CanMove << ", model " << m_Play.CanMove() << "; ";
        if (s.worm->waitingToMove != m_Play.Waiting())
            out << "waiting: game " << s.worm->waitingToMove << ", model " << m_Play.Waiting() << "; ";
        const bool gameOpen = !s.game->win && s.worm->CanMove && !s.worm->waitingToMove && s.game->CanMove();
        if (gameOpen != m_Play.TakesMoves()) out << "the move gate differs; ";
        if (UndoManager::Instance()->movementDatas.size() != m_Play.HistorySize())
            out << "undo history: game " << UndoManager::Instance()->movementDatas.size() << ", model " << m_Play.HistorySize() << "; ";
        const Facing f{static_cast<int>(s.worm->direction.x), static_cast<int>(s.worm->direction.y)};
        if (f != m.facing) out << "facing differs; ";
        if (out.str().empty()) return "";
        return when + " at " + std::to_string(m_Play.Now()) + " us, " + std::to_string(m_Sent) + " commands: " + out.str() +
               "\ngame\n" + Picture(wood, worm) + "model\n" + Picture(m.wood, m.worm);
    }

    const EventLog& Log() const { return m_Log; }
    void ClearLog() { m_Log.Clear(); }

private:
    GameReplay m_Game;
    EventLog m_Log;
    Play m_Play;
    int m_Sent = 0;
};

// What the random play went through, so the test knows it reached the rules that matter.
struct Seen {
    int commands = 0, taken = 0, closed = 0, midFall = 0, undos = 0, undosInFlight = 0, wins = 0, fetches = 0,
        groupSteps = 0, wormFalls = 0, collisions = 0;
    void Note(const EventLog& log) {
        for (const Event& e : log) {
            wins += e.kind == EventKind::Win;
            fetches += e.kind == EventKind::CarriedBack;
            groupSteps += e.kind == EventKind::GroupStep;
            wormFalls += e.kind == EventKind::WormFall;
        }
    }
};

const LevelLists& Shipped() {
    static const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    return lists;
}

std::vector<const LevelConfig*> AllLevels() {
    std::vector<const LevelConfig*> all;
    for (const LevelConfig& l : Shipped().normal) all.push_back(&l);
    for (const LevelConfig& l : Shipped().hard) all.push_back(&l);
    return all;
}

// Every stored solution, one command each time the model rests: the same frames, the same win
// after the last command and not before.
TEST(RulesDifferential, StoredSolutionsMatchTheGameFrameByFrame) {
    ASSERT_TRUE(Shipped().error.empty()) << Shipped().error;
    const auto levels = AllLevels();
    ASSERT_EQ(levels.size(), 100u);
    for (const LevelConfig* level : levels) {
        SCOPED_TRACE(level->source);
        Pair pair(*level);
        for (size_t i = 0; i < level->Solution.size(); ++i) {
            for (int guard = 0; !pair.AtRest(); ++guard) {
                ASSERT_LT(guard, 100000) << "the model never rests";
                const std::string d = pair.Tick();
                ASSERT_EQ(d, "");
            }
            ASSERT_FALSE(pair.ModelWon()) << "won before command " << i + 1;
            const std::string d = pair.Send(level->Solution[i]);
            ASSERT_EQ(d, "");
        }
        while (!pair.AtRest()) ASSERT_EQ(pair.Tick(), "");
        EXPECT_TRUE(pair.ModelWon());
    }
}

// One seeded stream on one level, sent at chosen frames: mostly the guide's next command (a
// stored solution, when there is one), sometimes a random move or an undo; each goes in a few
// frames after the gate opens (so many land while wood still falls), and some are sent
// whenever, gate open or not. Run 0 keeps to the guide, only sent as early as the gate allows.
void PlayStream(const LevelConfig& level, const std::string& guide, int run, std::mt19937& rng, Seen& seen) {
    auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static constexpr std::string_view kNoise = "UUDLRRZ";
    Pair pair(level);
    std::string sent;
    size_t next = 0;
    for (int frame = 0; frame < 3000 && !pair.ModelWon(); ++frame) {
        ASSERT_EQ(pair.Tick(), "") << sent;
        seen.Note(pair.Log());
        pair.ClearLog();
        const bool anyTime = run > 0 && roll(0, 99) < 8;
        const bool gateOpen = pair.Model().TakesMoves();
        if (!anyTime && (!gateOpen || roll(0, 99) < 45)) continue;
        char c = kNoise[static_cast<size_t>(roll(0, static_cast<int>(kNoise.size()) - 1))];
        if ((run == 0 || roll(0, 99) < 80) && next < guide.size()) c = guide[next++];
        const bool falling = pair.Model().NextEventTime() != kNever;
        const bool open = c == 'Z' ? pair.Model().TakesUndo() : gateOpen;
        const size_t before = pair.Model().HistorySize();
        sent += c;
        ++seen.commands;
        seen.taken += open;
        seen.closed += !open;
        seen.midFall += open && falling && c != 'Z';
        if (c == 'Z' && open && before > 0) {
            ++seen.undos;
            seen.undosInFlight += falling;
        }
        ASSERT_EQ(pair.Send(c), "") << sent;
        seen.collisions += pair.Model().WoodCollided();
    }
    while (!pair.AtRest() && !pair.ModelWon()) ASSERT_EQ(pair.Tick(), "") << sent;
    seen.Note(pair.Log());
}

void Print(const Seen& seen) {
    std::printf("commands %d (taken %d, closed %d, taken mid-fall %d), undos %d (%d with wood in flight), group steps %d, "
                "worm falls %d, fetches %d, wins %d, wood collisions %d\n",
                seen.commands, seen.taken, seen.closed, seen.midFall, seen.undos, seen.undosInFlight, seen.groupSteps,
                seen.wormFalls, seen.fetches, seen.wins, seen.collisions);
}

TEST(RulesDifferential, RandomCommandsAtRandomMomentsMatchTheGame) {
    ASSERT_TRUE(Shipped().error.empty()) << Shipped().error;
    std::mt19937 rng(20270104);
    Seen seen;
    for (const LevelConfig* level : AllLevels()) {
        for (int run = 0; run < 8; ++run) {
            SCOPED_TRACE(level->source + ", run " + std::to_string(run));
            PlayStream(*level, level->Solution, run, rng, seen);
            if (HasFatalFailure()) return;
        }
    }
    Print(seen);
    // The streams reached every rule: refusals at closed gates, commands and undos while wood
    // was in flight, falls of wood and worm, fetch-backs and wins.
    EXPECT_GE(seen.closed, 500);
    EXPECT_GE(seen.midFall, 200);
    EXPECT_GE(seen.undosInFlight, 20);
    EXPECT_GE(seen.groupSteps, 1000);
    EXPECT_GE(seen.wormFalls, 500);
    EXPECT_GE(seen.fetches, 20);
    EXPECT_GE(seen.wins, 30);
}

// The same on random boards of every size with random blueprints, from nearly empty (quick
// wins) to nearly full (long play), without a guide.
TEST(RulesDifferential, RandomBoardsMatchTheGame) {
    std::mt19937 rng(20270105);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Seen seen;
    for (int n = 0; n < 400; ++n) {
        LevelConfig level;
        level.LevelData.Width = pick(1, 8);
        level.LevelData.Height = pick(1, 8);
        const int keep = pick(0, 90);
        for (int y = 1; y <= level.LevelData.Height; ++y)
            for (int x = 1; x <= level.LevelData.Width; ++x)
                if (pick(0, 99) < keep) level.LevelData.ListPosBluePrintBlock.push_back({x, y});
        level.source = "random board " + std::to_string(n);
        SCOPED_TRACE(level.source);
        PlayStream(level, "", 1, rng, seen);
        if (HasFatalFailure()) return;
    }
    Print(seen);
    EXPECT_GE(seen.midFall, 100);
    EXPECT_GE(seen.groupSteps, 500);
    EXPECT_GE(seen.wins, 10);
}

} // namespace
} // namespace sawdust::rules
