/*
 * Checks that level files are read strictly: a text either becomes a level within its limits or is
 * refused with an error that says what is wrong. ParseLevel is given text in memory: a good
 * record, single faults, trailing bytes and thousands of random edits. LoadLevelFile and
 * LoadLevelList are given real files in temporary folders, whose names carry the process id so
 * that runs side by side do not share them. A list is accepted or refused as a whole, so one bad
 * file leaves it with no levels.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "board/LevelData.h"
#include "engine/Random.h"
#include "platform/store/LevelFiles.h"
#include "support/SpecialFiles.h"

namespace fs = std::filesystem;

namespace {

// hard, Level and the blueprint land in LevelData, while HintMask, Solution and Name sit beside it
// on the level. The mask has one entry per cell, here 2 x 1 = 2.
TEST(LevelData, ReadsTheRecordAndWhatTheFileCarriesBesideIt) {
    const LevelLoad l = ParseLevel(R"({"hard": true, "Level": 3, "Width": 2, "Height": 1,
        "ListPosBluePrintBlock": [[2, 1]], "HintMask": [false, true], "Solution": "R", "Name": "Step"})",
                                   "h.json");
    ASSERT_TRUE(l) << l.error;
    EXPECT_TRUE(l.level->LevelData.hard);
    EXPECT_EQ(l.level->LevelData.Level, 3);
    EXPECT_EQ(l.level->LevelData.ListPosBluePrintBlock, (std::vector<GridPos>{{2, 1}}));
    EXPECT_EQ(l.level->HintMask, (std::vector<bool>{false, true}));
    EXPECT_EQ(l.level->Solution, "R");
    EXPECT_EQ(l.level->Name, "Step");
}

TEST(LevelData, ABadFileGetsOneMessageNamingTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Later cases leave out Width and Height and still reach their own fault, so only hard and
    // Level are required among these. Blueprint entries count from 0, so [0] is the first pair,
    // but Solution letters count from 1, so the X in RUX is letter 3. A 1 x 1 board has one cell,
    // which makes two mask entries one too many.
    const Case cases[] = {
        {"{not json", "lv.json: not valid JSON"},
        {"[1, 2]", "lv.json: the file must hold one JSON object"},
        {R"({"Level": 0})", "lv.json: hard: missing"},
        {R"({"hard": false})", "lv.json: Level: missing"},
        {R"({"hard": false, "Level": "one"})", "lv.json: Level: must be an integer"},
        {R"({"hard": false, "Level": 0, "Width": 2.5})", "lv.json: Width: must be an integer"},
        {R"({"hard": false, "Level": 0, "Width": 9})", "lv.json: Width: 9 is outside"},
        {R"({"hard": false, "Level": 0, "Height": 0})", "lv.json: Height: 0 is outside"},
        {R"({"hard": false, "Level": 0, "Width": 2, "Height": 2, "ListPosBluePrintBlock": [[3, 1]]})",
         "lv.json: ListPosBluePrintBlock[0]: cell (3, 1)"},
        {R"({"hard": false, "Level": 0, "ListPosBluePrintBlock": [[1, 1], [1, 1]]})", "is listed twice"},
        {R"({"hard": false, "Level": 0, "ListPosBluePrintBlock": [[1]]})", "must be an [x, y] pair"},
        {R"({"hard": false, "Level": 0, "Width": 1, "Height": 1, "HintMask": [true, true]})", "HintMask: has 2 entries"},
        {R"({"hard": false, "Level": 0, "Solution": "RUX"})", "Solution: letter 3"},
    };
    for (const Case& c : cases) {
        const LevelLoad l = ParseLevel(c.text, "lv.json");
        EXPECT_FALSE(l) << c.text;
        EXPECT_NE(l.error.find(c.message), std::string::npos) << c.text << " -> " << l.error;
    }
}

TEST(LevelData, NothingButWhiteSpaceMayFollowTheLevel) {
    // This is 27 bytes long, which fixes the positions expected below: a NUL straight after it is
    // byte 28, and one after an added newline is byte 29.
    const std::string level = R"({"hard": false, "Level": 0})";
    ASSERT_TRUE(ParseLevel(level + " \n\t\r\n", "lv.json")) << "white space is fine";
    struct Case {
        // A std::string and not a const char* as in the table above, because a C string would end
        // at the first NUL and lose the bytes under test.
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {level + "garbage", "lv.json: not valid JSON"},
        {level + "\n{}", "lv.json: not valid JSON"},
        // The JSON reader stops at a NUL, as at the end of its input.
        {level + '\0' + "garbage", "lv.json: not valid JSON (a NUL byte at byte 28)"},
        {level + "\n" + '\0', "lv.json: not valid JSON (a NUL byte at byte 29)"},
        {std::string(1, '\0') + level, "lv.json: not valid JSON (a NUL byte at byte 1)"},
    };
    for (const Case& c : cases) {
        const LevelLoad l = ParseLevel(c.text, "lv.json");
        EXPECT_FALSE(l) << c.text;
        EXPECT_NE(l.error.find(c.message), std::string::npos) << c.text << " -> " << l.error;
    }
}

// Opening a FIFO for reading normally waits until something opens it for writing, so a loader that
// simply opened the path could hang. Both loads therefore run under FinishesInTime, and a stall is
// reported as a failure.
TEST(LevelData, AFifoADeviceOrAFolderInALevelFilesPlaceIsRefusedAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no FIFOs or devices under node";
#else
    const fs::path dir = fs::temp_directory_path() / ("sawdust-special-levels-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A good file in first place, so the list's error has to come from 001.json.
    std::ofstream(dir / "000.json") << R"({"hard": false, "Level": 0})";
    const std::string special = (dir / "001.json").string();
    for (const specialfiles::Special& s : specialfiles::Kinds()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(specialfiles::Make(special, s.kind));
        LevelLoad one;
        LevelListLoad list;
        ASSERT_TRUE(specialfiles::FinishesInTime(
            [&] {
                one = LoadLevelFile(special);
                list = LoadLevelList(dir.string(), false);
            },
            special))
            << "blocked on it";
        EXPECT_EQ(one.error, special + ": " + s.says);
        // In a list it is named, not skipped (which would only show as a gap in the numbers).
        EXPECT_EQ(list.error, special + ": " + s.says);
        EXPECT_TRUE(list.levels.empty());
    }
    fs::remove_all(dir);
#endif
}

TEST(LevelData, AListChecksEachFilesPlaceAndFlag) {
    const fs::path dir = fs::temp_directory_path() / ("sawdust-levels-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // load reads the file.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("000.json", R"({"hard": false, "Level": 0})");
    write("001.json", R"({"hard": false, "Level": 1})");
    LevelListLoad ok = LoadLevelList(dir.string(), false);
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.levels.size(), 2u);

    // The same two files, now asked for as the hard list: the flag inside each file must agree
    // with the list it is loaded into.
    LevelListLoad wrongList = LoadLevelList(dir.string(), true);
    EXPECT_NE(wrongList.error.find("hard: must be true in this list"), std::string::npos) << wrongList.error;

    // Third in a list that counts from 0, so its Level would have to be 2. The 5 is refused, and
    // the two good levels before it are withheld as well.
    write("002.json", R"({"hard": false, "Level": 5})");
    LevelListLoad misplaced = LoadLevelList(dir.string(), false);
    EXPECT_TRUE(misplaced.levels.empty());
    EXPECT_NE(misplaced.error.find("002.json: Level: is 5"), std::string::npos) << misplaced.error;

    EXPECT_NE(LoadLevelFile((dir / "missing.json").string()).error.find("missing.json: cannot"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace

namespace {

TEST(LevelData, MangledFilesNeverCrashTheLoader) {
    // Byte flips, cuts and splices of a good file: each either loads as a sound level or is
    // refused with a message that names the file.
    const std::string good = R"({"hard": false, "Level": 2, "Width": 3, "Height": 2,
        "ListPosBluePrintBlock": [[1, 1], [3, 2]], "HintMask": [true, false, true, true, true, true],
        "Solution": "RRU", "Name": "Two"})";
    // An array of characters and not a string literal, so sizeof gives exactly the 16 entries with
    // no terminator added, and the NUL among them is a deliberate choice.
    const char junk[] = {'{', '}', '[', ']', ',', ':', '"', '-', '9', 'e', '\0', '\xff', ' ', 't', 'n', '.'};
    // The fixed seed makes the same edits on each run, so a failure can be repeated.
    engine::Random rng(7);
    for (int round = 0; round < 4000; ++round) {
        std::string text = good;
        const int edits = rng.Range(1, 5);
        // An erase can leave nothing, and an empty text has no index to draw, so the remaining
        // edits are dropped.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // This must be a valid index, since case 0 writes through it. Both this and the junk
            // draws rely on Range leaving out its upper bound.
            const size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(text.size())));
            switch (rng.Range(0, 4)) {
            case 0: text[at] = junk[rng.Range(0, static_cast<int>(sizeof junk))]; break;
            // A count that runs past the end is cut to what remains, so an edit near the end only
            // shortens the text.
            case 1: text.erase(at, static_cast<size_t>(rng.Range(1, 8))); break;
            case 2: text.insert(at, 1, junk[rng.Range(0, static_cast<int>(sizeof junk))]); break;
            // Repeats an earlier piece of the text: with at = 40, the bytes from 20 on are
            // inserted again at 40, which can double keys or brackets. substr returns a copy, so
            // inserting into the same string is well defined.
            default: text.insert(at, text.substr(at / 2, static_cast<size_t>(rng.Range(1, 12)))); break;
            }
        }
        const LevelLoad l = ParseLevel(text, "m.json");
        if (l) {
            const LevelData& d = l.level->LevelData;
            // Edits may leave valid JSON with other values, so a level that loads is not compared
            // with the original, only held to the limits: sides from 1 to 8, blueprint cells on
            // the board, and a mask that is empty or has one entry per cell, 6 for 3 x 2.
            EXPECT_TRUE(d.Width >= 1 && d.Width <= 8 && d.Height >= 1 && d.Height <= 8) << text;
            for (GridPos p : d.ListPosBluePrintBlock) EXPECT_TRUE(p.x >= 1 && p.x <= d.Width && p.y >= 1 && p.y <= d.Height) << text;
            EXPECT_TRUE(l.level->HintMask.empty() || l.level->HintMask.size() == static_cast<size_t>(d.Width * d.Height));
        } else {
            // rfind from position 0 can match only at the front, so the message has to begin with
            // the file name.
            EXPECT_EQ(l.error.rfind("m.json: ", 0), 0u) << l.error;
        }
    }
}

} // namespace
