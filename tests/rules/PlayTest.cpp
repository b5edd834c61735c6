// The rules model on small boards: each case a board, commands at given moments, and the
// events it must go through with their times.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/Play.h"

namespace sawdust::rules {
namespace {

// rows: top row first, the last row is row 1; the first column is x = left.
// '#' wood, 'H' 'B' 'T' the worm's head, body and tail, anything else empty.
State Picture(int left, const std::vector<std::string>& rows) {
    State s;
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < height; ++r) {
        for (int i = 0; i < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++i) {
            const Cell c{left + i, height - r};
            switch (rows[static_cast<size_t>(r)][static_cast<size_t>(i)]) {
            case '#': s.wood |= CellBit(c); break;
            case 'H': s.worm.head = c; break;
            case 'B': s.worm.body = c; break;
            case 'T': s.worm.tail = c; break;
            default: break;
            }
        }
    }
    return s;
}

struct Send {
    int ms; // when
    Command command;
};

struct Case {
    const char* name;
    std::vector<std::string> rows; // from x = -2
    std::vector<Send> commands;
    const char* events; // "ms kind", comma separated
    Wood blueprint = 0;
};

std::string Trace(const EventLog& log) {
    std::string out;
    for (const Event& e : log) {
        if (!out.empty()) out += ", ";
        out += std::to_string(e.time / 1000) + " " + Name(e.kind);
    }
    return out;
}

constexpr Command U = Command::Up, D = Command::Down, L = Command::Left, R = Command::Right, Z = Command::Undo;

TEST(Rules, EventsAndTheirTimes) {
    const Case cases[] = {
        {"a step on the floor", {"TBH......"}, {{0, R}}, "0 step, 100 held"},
        {"a bite", {"TBH#....."}, {{0, R}}, "0 step, 0 bite, 100 held"},
        {"toward the tail of a straight worm: a turn, no fall check", {"TBH......"}, {{0, L}}, "0 turn"},
        {"into the floor: blocked", {"TBH......"}, {{0, D}}, "0 blocked"},
        {"the body ahead of the head: nothing", {"...H.....", "..TB....."}, {{0, D}}, ""},
        {"the moving worm takes no command", {"TBH......"}, {{0, R}, {50, R}, {99, U}}, "0 step, 100 held"},
        {"the worm takes the next command once held", {"TBH......"}, {{0, R}, {100, R}}, "0 step, 100 held, 100 step, 200 held"},
        // The pass at the step moves it at once; then a step every 60 ms until it stands.
        {"a loose group falls two cells", {"....#....", ".........", "TBH......"}, {{0, R}}, "0 step, 0 group step, 60 group step, 100 held"},
        {"a worm off a ledge falls until held, one cell each 100 ms",
         {"...TBH...", ".........", ".........", "........."},
         {{0, R}},
         "0 step, 100 worm fall, 200 worm fall, 300 worm fall, 400 held"},
        {"wood on the worm's back stays up while the worm holds it", {"...#.....", "..TBH...."}, {{0, R}}, "0 step, 100 held"},
        {"and falls once the worm has gone from under it",
         {"...#.....", "..TBH...."},
         {{0, R}, {100, R}},
         "0 step, 100 held, 100 step, 100 group step, 200 held"},
        // The second step's pass starts a chain beside the first one's, which then ends.
        {"a step while wood still falls",
         {"......#..", ".........", ".........", "TBH......"},
         {{0, R}, {100, R}},
         "0 step, 0 group step, 60 group step, 100 held, 100 step, 100 group step, 200 held"},
        {"walking off the play area: the hand carries the worm back",
         {"HBT......"},
         {{0, L}, {100, L}, {200, L}, {300, L}},
         "0 step, 100 held, 100 step, 200 held, 200 step, 300 held, 300 step, 300 off board, 400 held, 600 carried back, "
         "1100 arrived"},
        {"undo after a bite", {"TBH#....."}, {{0, R}, {100, Z}}, "0 step, 0 bite, 100 held, 100 undo"},
        // The group keeps its cells by identity: put back up, it falls all the way again.
        {"undo while wood is in flight",
         {"......#..", ".........", ".........", "TBH......"},
         {{0, R}, {100, Z}},
         "0 step, 0 group step, 60 group step, 100 held, 100 undo, 120 group step, 180 group step, 240 group step"},
        {"a bite that leaves the blueprint wins at once", {"TBH#.#..."}, {{0, R}}, "0 step, 0 bite, 0 win, 100 held", CellBit(3, 1)},
        // The landing cell's tween ends 50 ms after its last step and checks then.
        {"a landing that makes the blueprint wins 50 ms after the step",
         {"....#....", ".........", "TBH......"},
         {{0, R}},
         "0 step, 0 group step, 60 group step, 100 held, 110 win",
         CellBit(2, 1)},
        {"a won level takes no command", {"TBH#.#..."}, {{0, R}, {100, R}, {100, Z}}, "0 step, 0 bite, 0 win, 100 held", CellBit(3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Level level(kMaxSide, kMaxSide, c.blueprint, c.blueprint != 0);
        Play play(level, Picture(-2, c.rows));
        EventLog log;
        play.SetLog(&log);
        for (const Send& s : c.commands) {
            play.Advance(s.ms * Time{1000});
            play.Submit(s.command);
        }
        ASSERT_TRUE(play.AdvanceToRest());
        EXPECT_EQ(Trace(log), c.events);
    }
}

TEST(Rules, RepliesFollowTheGates) {
    const Level level(kMaxSide, kMaxSide, 0, false);
    Play play(level, Picture(-2, {"TBH#....."}));
    EXPECT_EQ(play.Submit(Z), Reply::NothingToUndo);
    EXPECT_EQ(play.Submit(R), Reply::Stepped);
    EXPECT_EQ(play.Submit(R), Reply::Closed) << "moving";
    EXPECT_EQ(play.Submit(Z), Reply::Closed) << "moving";
    play.Advance(100'000);
    EXPECT_EQ(play.Submit(D), Reply::Blocked);
    EXPECT_EQ(play.HistorySize(), 1u) << "a blocked step keeps no entry";
    EXPECT_EQ(play.Submit(L), Reply::Turned);
    EXPECT_EQ(play.HistorySize(), 2u) << "a turn keeps its entry";
    EXPECT_EQ(play.Submit(Z), Reply::Undone);
    EXPECT_EQ(play.Submit(Z), Reply::Undone);
    EXPECT_EQ(play.Current(), Picture(-2, {"TBH#....."}));
}

TEST(Rules, NewLevelWaitsForTheWormToShow) {
    Play play = Play::NewLevel(Level(3, 3, CellBit(1, 1), true));
    EXPECT_EQ(play.Submit(R), Reply::Closed);
    EXPECT_EQ(play.NextEventTime(), kRespawn);
    play.Advance(kRespawn - 1);
    EXPECT_EQ(play.Submit(R), Reply::Closed);
    play.Advance(kRespawn);
    EXPECT_EQ(play.Submit(R), Reply::Stepped);
}

// Each cell of worm fall drops the newest entry: a step ending two cells lower drops its own
// entry and the one before it.
TEST(Rules, AFallDropsOneUndoEntryPerCell) {
    const Level level(kMaxSide, kMaxSide, 0, false);
    Play play(level, Picture(-2, {"...TBH...", ".........", "........."}));
    ASSERT_EQ(play.Submit(L), Reply::Turned);
    ASSERT_EQ(play.Submit(R), Reply::Turned);
    ASSERT_EQ(play.Submit(L), Reply::Turned);
    ASSERT_EQ(play.HistorySize(), 3u);
    ASSERT_EQ(play.Submit(U), Reply::Stepped); // head up to row 4; the worm falls two cells
    ASSERT_TRUE(play.AdvanceToRest());
    EXPECT_EQ(play.Current().worm.tail.y, 1);
    EXPECT_EQ(play.HistorySize(), 2u) << "the step's own entry and the last turn's are gone";
}

// From a resting state, the search's shortcut gives what the full timeline gives.
TEST(Rules, SettleMoveMatchesTheTimeline) {
    const Level level(4, 4, CellBit(1, 1) | CellBit(4, 1), true);
    std::vector<State> todo{{level.StartWood(), kStartWorm, {}}};
    int checked = 0;
    for (size_t i = 0; i < todo.size() && i < 400; ++i) {
        for (Command c : kMoves) {
            Play play(level, todo[i], {.history = false, .ids = false});
            const Reply reply = play.Submit(c);
            ASSERT_TRUE(play.AdvanceToRest());
            const Settled s = SettleMove(level, todo[i], c);
            ASSERT_EQ(s.reply, reply);
            ASSERT_EQ(s.state, play.Current());
            ASSERT_EQ(s.won, play.Won());
            ++checked;
            if (reply == Reply::Stepped && !play.Won() && !play.Fetched()) todo.push_back(play.Current());
        }
    }
    EXPECT_GE(checked, 1000);
}


// A redo takes back exactly what its undo changed: the state and the history before it.
TEST(Rules, RedoReturnsToTheStateAndHistoryBeforeItsUndo) {
    const Level level(kMaxSide, kMaxSide, 0, false);
    Play play(level, Picture(-2, {"..#.....", "TBH#...."}));
    EXPECT_EQ(play.Redo(), Reply::NothingToUndo);
    ASSERT_EQ(play.Submit(R), Reply::Stepped);
    ASSERT_TRUE(play.AdvanceToRest());
    ASSERT_EQ(play.Submit(L), Reply::Turned);
    const State after = play.Current();
    const CellIds ids = play.Ids();
    ASSERT_EQ(play.HistorySize(), 2u);
    ASSERT_EQ(play.Submit(Z), Reply::Undone);
    ASSERT_EQ(play.Submit(Z), Reply::Undone);
    EXPECT_EQ(play.RedoSize(), 2u);
    EXPECT_EQ(play.Redo(), Reply::Undone);
    EXPECT_EQ(play.Redo(), Reply::Undone);
    EXPECT_EQ(play.Current(), after);
    EXPECT_EQ(play.Ids(), ids);
    EXPECT_EQ(play.HistorySize(), 2u);
    EXPECT_EQ(play.Redo(), Reply::NothingToUndo);

    // A new turn or step forgets what could be redone; a blocked step does not.
    for (Command next : {L, R}) {
        SCOPED_TRACE(static_cast<int>(next));
        ASSERT_EQ(play.Submit(Z), Reply::Undone);
        ASSERT_EQ(play.Submit(D), Reply::Blocked);
        EXPECT_EQ(play.RedoSize(), 1u);
        play.Submit(next);
        EXPECT_EQ(play.RedoSize(), 0u);
        ASSERT_TRUE(play.AdvanceToRest());
    }
}

TEST(Rules, RedoWaitsAsUndoDoesAndLetsHangingWoodFall) {
    const Level level(kMaxSide, kMaxSide, 0, false);
    Play play(level, Picture(-2, {"......#..", ".........", ".........", "TBH......"}));
    EventLog log;
    play.SetLog(&log);
    ASSERT_EQ(play.Submit(R), Reply::Stepped);
    EXPECT_EQ(play.Redo(), Reply::Closed) << "moving";
    play.Advance(100'000); // held; the cell is one step from the floor
    ASSERT_EQ(play.Submit(Z), Reply::Undone);
    ASSERT_TRUE(play.AdvanceToRest()); // put back up, it fell all the way again, by 300 ms
    EXPECT_EQ(play.Current().wood, CellBit(4, 1));
    // The redo gives back the board as the undo found it, the cell mid-fall. Nothing is in
    // flight any more, so it falls from there, at once.
    log.Clear();
    ASSERT_EQ(play.Redo(), Reply::Undone);
    EXPECT_EQ(play.Current().wood, CellBit(4, 2));
    EXPECT_EQ(play.Current().worm.head, (Cell{1, 1}));
    play.Advance(play.Now());
    EXPECT_EQ(play.Current().wood, CellBit(4, 1));
    ASSERT_TRUE(play.AdvanceToRest());
    EXPECT_EQ(Trace(log), "300 undo, 300 group step");
}

// A caller whose clock stands between two microseconds: MoveClock runs nothing due by then,
// and each due time is the caller's own rounding when it says so.
TEST(Rules, TheCallerMayPlaceEachDueTime) {
    const Level level(kMaxSide, kMaxSide, 0, false);
    Play::Options options;
    options.dueAt = [](const void*, Time now, Time delay) { return now + delay + 1; };
    Play play(level, Picture(-2, {"....#....", ".........", "TBH......"}), options);
    EventLog log;
    play.SetLog(&log);
    ASSERT_EQ(play.Submit(R), Reply::Stepped);
    EXPECT_EQ(play.NextEventTime(), kBlockStep + 1);
    play.MoveClock(kBlockStep + 1);
    EXPECT_EQ(play.NextEventTime(), kBlockStep + 1) << "moving the clock runs nothing";
    ASSERT_TRUE(play.AdvanceToRest());
    std::string times;
    for (const Event& e : log) times += std::to_string(e.time) + " ";
    EXPECT_EQ(times, "0 0 60001 100001 ");
}

// A board set from outside is taken at rest with the cells named as given; the history stays.
TEST(Rules, ReseatTakesABoardAtRestAndKeepsTheHistory) {
    const Level level(kMaxSide, kMaxSide, 0, false);
    Play play(level, Picture(-2, {"TBH#....."}));
    ASSERT_EQ(play.Submit(L), Reply::Turned);
    CellIds ids;
    ids.fill(-1);
    ids[static_cast<size_t>(BitIndex(2, 1))] = 7;
    play.Reseat(Picture(-2, {"TBH.#...."}), ids);
    EXPECT_TRUE(play.AtRest());
    EXPECT_EQ(play.HistorySize(), 1u);
    EXPECT_EQ(play.Ids(), ids);
    EXPECT_EQ(play.Submit(R), Reply::Stepped);
    EXPECT_EQ(play.Current().wood, CellBit(2, 1)) << "the step ate nothing";
}

} // namespace
} // namespace sawdust::rules
