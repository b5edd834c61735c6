/*
 * Checks the text of one event line, then the log that collects such lines and writes them to a
 * file. Events enter through the global Analytics service and wait in memory until the world has
 * ticked long enough, Flush is called or the world is destroyed. The tests then read the file back
 * as JSON, or count dropped events and log lines when the file cannot be written. Since the
 * service is global, the fixture takes it down after each test.
 */
#include "platform/store/EventLog.h"

#include <nlohmann/json.hpp>

#include <random>
#include <sstream>

#include "StoreTestSupport.h"
#include "engine/World.h"
#include "platform/store/EventLine.h"
#include "support/SpecialFiles.h"

using engine::Log;
using platform::EventLog;
using namespace storetest;

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Also a check on the file: parse throws on a line that is not whole JSON, and at throws when the
// name is absent, so a half-written line fails the calling test.
std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    for (const std::string& line : Lines(path)) names.push_back(nlohmann::json::parse(line).at("name"));
    return names;
}

// Gives the exact bytes expected for an event, newline included, with the time fixed at the epoch
// unless the caller sets it.
std::string Line(const std::string& name, const AnalyticsParams& params = {}, int64_t timeMs = 0) {
    std::string out;
    platform::AppendEventLine(out, timeMs, name, params);
    return out;
}

TEST(EventLine, WritesTimeNameAndParametersWithNumbersAsNumbers) {
    EXPECT_EQ(Line("start_level_3"), R"({"time":"1970-01-01T00:00:00.000Z","name":"start_level_3","params":{}})" "\n");
    // The last three digits of the time are the milliseconds: 1766491445123 ends in .123Z. The
    // whole number 3.0 is written as 3, while 0.1 keeps its shortest form.
    EXPECT_EQ(Line("ad_max", {{"ad_platform", std::string("local")}, {"value", 0.1}, {"count", 3.0}}, 1766491445123),
              R"({"time":"2025-12-23T12:04:05.123Z","name":"ad_max","params":{"ad_platform":"local","value":0.1,"count":3}})"
              "\n");
    // A leap day, and a number JSON cannot hold.
    EXPECT_EQ(Line("x", {{"v", std::nan("")}, {"big", 1e300}}, 951782400000),
              R"({"time":"2000-02-29T00:00:00.000Z","name":"x","params":{"v":null,"big":1e+300}})" "\n");
}

TEST(EventLine, JunkInNamesAndValuesStillMakesValidJson) {
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"a\"b\\c", R"("a\"b\\c")"},
        {std::string("tab\tnl\ncr\rnul") + '\0' + "\x01\x1f\x7f", R"("tab\tnl\ncr\rnul\u0000\u0001\u001f\u007f")"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9b", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9b\""}, // kept as written
        {"\xff\xfe", R"("\ufffd\ufffd")"},                      // never UTF-8
        {"cut \xe2\x82", R"("cut \ufffd\ufffd")"},              // a sequence cut short
        {"\xc0\x80 \xe0\x80\xaf", R"("\ufffd\ufffd \ufffd\ufffd\ufffd")"}, // overlong forms
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
        {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        std::string out;
        platform::AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
    }
    // Whatever the bytes, the line parses.
    std::mt19937 rng(7);
    // The seed is fixed, so a failure repeats. Lengths run from 0 to 23, so empty names and keys
    // are tried too, and the same junk serves as name, key and value.
    for (int i = 0; i < 500; ++i) {
        std::string junk(static_cast<size_t>(rng() % 24), '\0');
        for (char& c : junk) c = static_cast<char>(rng());
        const std::string line = Line(junk, {{junk, junk}});
        ASSERT_EQ(line.back(), '\n');
        EXPECT_TRUE(nlohmann::json::accept(line.substr(0, line.size() - 1))) << line;
    }
}

struct EventLogTest : ::testing::Test {
    // Logged and Problems count lines since the last clear, so each test has to start from an
    // empty log.
    void SetUp() override { Log::Clear(); }
    void TearDown() override { Analytics::Install(nullptr); }
    void Advance(engine::World& world, double seconds) {
        // Adding 0.5 rounds to the nearest tick instead of cutting off: 0.5 seconds is 30 ticks,
        // 0.6 is 36 and 1.1 is 66.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) world.Tick(1.0f / 60.0f);
    }
    TempDir dir;
};

TEST_F(EventLogTest, BuffersASecondAndWritesTheRestWhenTheWorldCloses) {
    const std::string path = dir / EventLog::kFileName;
    {
        engine::World world;
        EventLog::Create(world, dir.Path());
        Analytics::Service().LogEvent("start_level_0", {});
        Analytics::Service().LogEvent("win_time_1", {});
        Advance(world, 0.5);
        EXPECT_FALSE(fs::exists(path)) << "written before its second was up";
        // 36 more ticks make 66 in all, just past the 60 of one second, so both waiting events are
        // written together.
        Advance(world, 0.6);
        EXPECT_EQ(Names(path), (std::vector<std::string>{"start_level_0", "win_time_1"}));
        Analytics::Service().LogEvent("start_level_1", {});
        // 12 ticks are too few for the next write, so the third event can reach the file only when
        // the world closes.
        Advance(world, 0.2);
    }
    EXPECT_EQ(Names(path), (std::vector<std::string>{"start_level_0", "win_time_1", "start_level_1"}));
    // Gone with its world: later events go nowhere, and nothing points at the dead log.
    Analytics::Service().LogEvent("after", {});
    EXPECT_EQ(Lines(path).size(), 3u);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(EventLogTest, RotatesPastItsSizeKeepingOneOlderFile) {
    engine::World world;
    // The clock stands still and the numbers have two digits, so the lines are equally long and
    // the names sort in the order they were logged. A line is 66 bytes, so 400 bytes hold 400 / 66
    // = 6 whole lines, or 396 bytes.
    EventLog* log = EventLog::Create(world, dir.Path(), {.maxFileBytes = 400, .clockMs = [] { return int64_t{0}; }});
    const size_t lineSize = Line("event_00").size();
    for (int i = 0; i < 40; ++i) {
        Analytics::Service().LogEvent("event_" + std::string(i < 10 ? "0" : "") + std::to_string(i), {});
        ASSERT_TRUE(log->Flush());
    }
    const std::vector<std::string> current = Names(dir / EventLog::kFileName);
    const std::vector<std::string> old = Names(dir / EventLog::kOldFileName);
    EXPECT_LE(fs::file_size(dir / EventLog::kFileName), 400u);
    EXPECT_EQ(old.size(), 400 / lineSize) << "the older file was full when it moved aside";
    // The newest events, in order, across the two files; the ones before them are gone.
    std::vector<std::string> both = old;
    both.insert(both.end(), current.begin(), current.end());
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both.back(), "event_39");
    // Strictly rising names rule out a repeated event as well as a wrong order, also where the
    // older file meets the current one.
    for (size_t i = 1; i < both.size(); ++i) EXPECT_LT(both[i - 1], both[i]);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2u);
}

TEST_F(EventLogTest, ReadOnlyFolderDropsEventsWithOneLineAndWritesAgainLater) {
    EXPECT_CHILD_PASSES(RunInChild([&] {
        MountTmpfs(dir.Path(), "size=1m");
        engine::World world;
        EventLog* log = EventLog::Create(world, dir.Path());
        // The log exists before the folder turns read-only, so the failure comes at the first
        // write and not at creation.
        Remount(dir.Path(), true);
        for (int i = 0; i < 5; ++i) {
            Analytics::Service().LogEvent("lost_" + std::to_string(i), {});
            Advance(world, 1.1);
        }
        // Each round advances 66 ticks, enough for one write attempt, so five events mean five
        // separate failures that share one log line.
        EXPECT_EQ(log->DroppedEvents(), 5);
        EXPECT_EQ(Logged("analytics: cannot open"), 1) << "one line a run, not one an event";
        EXPECT_EQ(Problems(), 1);
        Remount(dir.Path(), false);
        Analytics::Service().LogEvent("kept", {});
        Advance(world, 1.1);
        // The lost events are not kept for another try: once the folder is writable, the file
        // holds just the new one.
        EXPECT_EQ(Names(dir / EventLog::kFileName), std::vector<std::string>{"kept"});
    }));
}

TEST_F(EventLogTest, AFifoADeviceOrAFolderInTheLogsPlaceLosesTheEventsWithOneLineAndNeverBlocks) {
    const std::string path = dir / EventLog::kFileName;
    for (const specialfiles::Special& s : specialfiles::Kinds()) {
        SCOPED_TRACE(s.name);
        Log::Clear();
        ASSERT_TRUE(specialfiles::Make(path, s.kind));
        engine::World world;
        EventLog* log = EventLog::Create(world, dir.Path());
        Analytics::Service().LogEvent("start_level_0", {});
        // Starts as true, so a false below must have come from Flush.
        bool written = true;
        // A FIFO with no reader held open() for good; /dev/null took the events as if kept.
        ASSERT_TRUE(specialfiles::FinishesInTime([&] { written = log->Flush(); }, path)) << "blocked on it";
        EXPECT_FALSE(written);
        EXPECT_EQ(log->DroppedEvents(), 1);
        EXPECT_EQ(Logged("analytics: cannot open " + path + ": " + s.says), 1);
    }
}

TEST_F(EventLogTest, FullDiskLeavesNoHalfLineBehind) {
    EXPECT_CHILD_PASSES(RunInChild([&] {
        MountTmpfs(dir.Path(), "size=64k");
        engine::World world;
        EventLog* log = EventLog::Create(world, dir.Path());
        Analytics::Service().LogEvent("before", {});
        ASSERT_TRUE(log->Flush());
        // Fill all but a little room, then log more than fits.
        const int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string chunk(512, 'f');
        // Writes in small steps until the disk refuses more, which leaves at most a little room at
        // the end of the log's own last page.
        while (write(fd, chunk.data(), chunk.size()) > 0) {}
        close(fd);
        // Each line is 163 bytes, so the batch is 40 * 163 = 6520 bytes and cannot fit in what is
        // left of one 4096-byte page. The write may start well and stop partway.
        for (int i = 0; i < 40; ++i) Analytics::Service().LogEvent("full_" + std::string(100, 'x'), {});
        EXPECT_FALSE(log->Flush());
        EXPECT_EQ(Logged("analytics: cannot write"), 1);
        // Even the whole lines of the failed batch are gone, so the file ends where it did before
        // the write.
        EXPECT_EQ(Names(dir / EventLog::kFileName), std::vector<std::string>{"before"});
        fs::remove(dir / "filler");
        Analytics::Service().LogEvent("after", {});
        EXPECT_TRUE(log->Flush());
        // The new line must follow directly on "before". A leftover piece between them would make
        // Names throw.
        EXPECT_EQ(Names(dir / EventLog::kFileName), (std::vector<std::string>{"before", "after"}));
    }));
}

} // namespace
