// Games that run at once in one process: each replay is a game of its own (its managers, its
// event bus, its services), so two of them stepped in turn on one thread, or several in threads
// of their own, play exactly as each does alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/AppRun.h"
#include "platform/headless/Replay.h"
#include "progress/PlayerData.h"
#include "ui/Script.h"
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
    std::vector<std::thread> threads;
    for (size_t i = 0; i < games.size(); ++i) {
        threads.emplace_back([&, i] {
            // Twice each, so a thread also starts a game after one has ended on it.
            together[i] = Alone(games[i]);
            together[i] = Alone(games[i]);
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < games.size(); ++i) ExpectSame(together[i], alone[i], games[i]);
}

namespace {

// A whole app's run, one script line at a time: the closing line after each.
class AppStepper {
public:
    explicit AppStepper(std::vector<std::string> lines)
        : m_Lines(std::move(lines)), m_Store(ReturningPlayer()), m_App(Shipped().normal, Shipped().hard, &m_Store) {}
    bool Done() const { return m_Next >= m_Lines.size(); }
    void Step() {
        const ParsedScript parsed = ParseScript(m_Lines[m_Next++]);
        std::string error;
        const int code = m_App.Run(parsed.steps, error);
        m_Results.push_back(std::to_string(code) + " " + error + " " + m_App.ResultJson());
    }
    const std::vector<std::string>& Results() const { return m_Results; }

private:
    static engine::MemoryPreferenceStore ReturningPlayer() {
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        return store;
    }
    std::vector<std::string> m_Lines;
    engine::MemoryPreferenceStore m_Store;
    sawdust::ScriptedApp m_App;
    size_t m_Next = 0;
    std::vector<std::string> m_Results;
};

std::vector<std::string> RunAlone(const std::vector<std::string>& lines) {
    AppStepper app(lines);
    while (!app.Done()) app.Step();
    return app.Results();
}

} // namespace

// Two whole apps, screens, list, ads and all, each with its own store, one script line each in
// turn: each shows and keeps what it does alone.
TEST(TwoGames, TwoWholeAppsSteppedInTurnEachRunAsAlone) {
    ASSERT_TRUE(Shipped().error.empty()) << Shipped().error;
    // Level 2 is won by U R R R; the other app plays level 0 a little and goes home.
    const std::vector<std::string> winner = {"tap list 2", "tap pfb_Gameplay/btnUp", "swipe right",
                                             "tap pfb_Gameplay/btnRight", "swipe right", "tap pfb_Result/btnNext"};
    const std::vector<std::string> wanderer = {"tap list 0", "tap pfb_Gameplay/btnRight", "tap pfb_Gameplay/btnUp",
                                               "tap pfb_Gameplay/btnHome; wait 3"};
    const std::vector<std::string> winnerAlone = RunAlone(winner);
    const std::vector<std::string> wandererAlone = RunAlone(wanderer);
    ASSERT_NE(winnerAlone[4].find("\"won\":true"), std::string::npos) << winnerAlone[4];

    AppStepper a(winner);
    AppStepper b(wanderer);
    while (!a.Done() || !b.Done()) {
        if (!a.Done()) a.Step();
        if (!b.Done()) b.Step();
    }
    EXPECT_EQ(a.Results(), winnerAlone);
    EXPECT_EQ(b.Results(), wandererAlone);
}
