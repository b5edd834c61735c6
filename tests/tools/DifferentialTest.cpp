// The solver's untimed model against the real game in simulated time: random small levels,
// random play, the same wood, worm and won state after every command.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/InGame.h"
#include "solver/Model.h"

namespace sawdust::solver {
namespace {

// The game's view in the model's terms.
State GameState(const GameReplay& game) {
    State s;
    for (const GridPos& p : game.Cells()) s.wood |= CellBit(p.x, p.y);
    const auto w = game.Worm();
    s.worm = {{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}};
    return s;
}

std::string Describe(const Level& l) {
    std::ostringstream out;
    out << l.width << 'x' << l.height << " level, blueprint";
    for (const Cell& c : l.blueprint) out << " (" << c.x << ',' << c.y << ')';
    return out.str();
}

// What a run went through, so that the test can tell that the random play reached the rules
// that matter and did not just walk about.
struct Seen {
    int wins = 0, fetches = 0, woodFalls = 0, wormFalls = 0, ties = 0;
};

// Random play, refused and blocked commands included. Up and right are likelier, so that the
// worm gets into the wood and over it.
std::string RandomPlay(const Level& level, std::mt19937& rng, Seen& seen) {
    static constexpr std::string_view kLetters = "UUURRRRLLDD";
    const Model model(level);
    State s = model.Start();
    std::string commands;
    for (int i = std::uniform_int_distribution<int>(10, 100)(rng); i > 0; --i) {
        char c = kLetters[std::uniform_int_distribution<size_t>(0, kLetters.size() - 1)(rng)];
        // Coinciding events are where a timed game and an event queue could part ways: seek them.
        for (Command t : kCommands)
            if (model.Apply(s, t).tie) c = ToChar(t);
        const StepResult r = model.Apply(s, *CommandFromChar(c));
        const Wood bitten = r.eatenBit >= 0 ? Wood{1} << r.eatenBit : 0;
        seen.woodFalls += r.state.wood != (s.wood & ~bitten);
        seen.wormFalls += r.outcome == Outcome::Stepped && !r.fetched && c != 'D' &&
                          r.state.worm.head.y < s.worm.head.y + (c == 'U');
        seen.fetches += r.fetched;
        seen.ties += r.tie;
        commands += c;
        s = r.state;
        if (r.won) {
            ++seen.wins;
            break;
        }
    }
    return commands;
}

// Plays one level on both sides; the first difference names the level, the commands so far and
// both boards.
void ExpectSameRun(const Level& level, const std::string& commands) {
    const Model model(level);
    GameReplay game(ToLevelConfig(level));
    State s = model.Start();
    bool won = false;
    ASSERT_EQ(GameState(game), s) << Describe(level) << ": the level starts differently";
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string so_far = commands.substr(0, i + 1);
        ASSERT_TRUE(game.Apply(commands[i])) << Describe(level) << ", " << so_far << ": the game never came to rest";
        if (!won) {
            const StepResult r = model.Apply(s, *CommandFromChar(commands[i]));
            s = r.state;
            won = r.won;
        }
        const State inGame = GameState(game);
        ASSERT_EQ(inGame, s) << Describe(level) << ", " << so_far << ":\ngame\n"
                             << Draw(inGame, level.width, level.height) << "model\n"
                             << Draw(s, level.width, level.height);
        ASSERT_EQ(game.Won(), won) << Describe(level) << ", " << so_far;
    }
}

TEST(Differential, RandomLevelsAndPlayMatchTheGame) {
    std::mt19937 rng(20261223);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Seen seen;
    for (int n = 0; n < 300; ++n) {
        Level level = test::Board(pick(1, 8), pick(1, 8));
        // From nearly empty blueprints (quick wins) to nearly full ones (long play).
        const int keep = pick(0, 80);
        for (int y = 1; y <= level.height; ++y)
            for (int x = 1; x <= level.width; ++x)
                if (pick(0, 99) < keep) level.blueprint.push_back({x, y});
        const std::string commands = RandomPlay(level, rng, seen);
        SCOPED_TRACE(commands);
        ExpectSameRun(level, commands);
        if (HasFatalFailure()) return;
    }
    // The play reached wins, fetch-backs, falls of wood and worm, and coinciding events.
    EXPECT_GE(seen.wins, 10);
    EXPECT_GE(seen.fetches, 50);
    EXPECT_GE(seen.woodFalls, 100);
    EXPECT_GE(seen.wormFalls, 500);
    EXPECT_GE(seen.ties, 1);
}

} // namespace
} // namespace sawdust::solver
