// Games that run at once in one process: each replay is a game of its own (its managers, its
// event bus, its services), so two of them stepped in turn on one thread, or several in threads
// of their own, play exactly as each does alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"
#include "support/PlayChecks.h"

using sawdust::GameReplay;

namespace {

const LevelLists& Shipped() {
    static const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    return lists;
}

// What a play looks like after each of its commands, and how it ended.
struct Play {
    std::vector<playcheck::Board> boards;
    std::vector<bool> won;
    std::string result; // the headless line: won, commands, simulated time, moves, redo
};

// A level and the commands played on it: its stored solution with an undo and a redo after
// its first command.
struct Game {
    const LevelConfig* level;
    std::string commands;
};

std::vector<Game> Games() {
    std::vector<Game> games;
    const auto add = [&games](const LevelConfig& level) {
        if (level.Solution.size() < 2) return;
        const std::string& s = level.Solution;
        games.push_back({&level, s.substr(0, 1) + "ZY" + s.substr(1)});
    };
    const auto& lists = Shipped();
    for (size_t i = 0; i < lists.normal.size() && games.size() < 5; i += 3) add(lists.normal[i]);
    if (!lists.hard.empty()) add(lists.hard.back());
    return games;
}

class Stepper {
public:
    explicit Stepper(const Game& game) : m_Game(game), m_Replay(*game.level) {}
    bool Done() const { return m_Next >= m_Game.commands.size(); }
    void Step() {
        m_Replay.Apply(m_Game.commands[m_Next++]);
        m_Play.boards.push_back(playcheck::Snapshot(m_Replay));
        m_Play.won.push_back(m_Replay.Won());
    }
    Play Finish() {
        m_Play.result = m_Replay.ResultJson();
        return m_Play;
    }

private:
    const Game& m_Game;
    GameReplay m_Replay;
    size_t m_Next = 0;
    Play m_Play;
};

Play Alone(const Game& game) {
    Stepper stepper(game);
    while (!stepper.Done()) stepper.Step();
    return stepper.Finish();
}

void ExpectSame(const Play& together, const Play& alone, const Game& game) {
    const std::string name = game.level->Name + " \"" + game.commands + "\"";
    ASSERT_EQ(together.boards.size(), alone.boards.size()) << name;
    for (size_t i = 0; i < alone.boards.size(); ++i) {
        ASSERT_EQ(together.boards[i], alone.boards[i])
            << name << " after command " << i << ": " << playcheck::Str(together.boards[i]) << " against alone "
            << playcheck::Str(alone.boards[i]);
        ASSERT_EQ(together.won[i], alone.won[i]) << name << " after command " << i;
    }
    EXPECT_EQ(together.result, alone.result) << name;
}

} // namespace

TEST(TwoGames, SteppedInTurnOnOneThreadEachPlaysAsAlone) {
    ASSERT_TRUE(Shipped().error.empty()) << Shipped().error;
    const std::vector<Game> games = Games();
    ASSERT_GE(games.size(), 3u);
    std::vector<Play> alone;
    for (const Game& g : games) alone.push_back(Alone(g));
    // The solutions must win alone, or the comparison would prove little.
    for (size_t i = 0; i < games.size(); ++i) ASSERT_TRUE(alone[i].won.back()) << games[i].level->Name;

    // Each pair, made in order and stepped one command each in turn; the first made goes away
    // first, while the other still plays.
    for (size_t a = 0; a + 1 < games.size(); ++a) {
        const size_t b = a + 1;
        auto first = std::make_unique<Stepper>(games[a]);
        Stepper second(games[b]);
        while (!first->Done() || !second.Done()) {
            if (!first->Done()) first->Step();
            if (!second.Done()) second.Step();
        }
        ExpectSame(first->Finish(), alone[a], games[a]);
        first.reset();
        ExpectSame(second.Finish(), alone[b], games[b]);
    }
}

TEST(TwoGames, GamesInThreadsOfTheirOwnEachPlayAsAlone) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm suites are built without threads";
#endif
    ASSERT_TRUE(Shipped().error.empty()) << Shipped().error;
    const std::vector<Game> games = Games();
    std::vector<Play> alone;
    for (const Game& g : games) alone.push_back(Alone(g));

    std::vector<Play> together(games.size());
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < games.size(); ++i) {
            threads.emplace_back([&, i] {
                // Twice each, so a thread also starts a game after one has ended on it.
                together[i] = Alone(games[i]);
                together[i] = Alone(games[i]);
            });
        }
    }
    for (size_t i = 0; i < games.size(); ++i) ExpectSame(together[i], alone[i], games[i]);
}
