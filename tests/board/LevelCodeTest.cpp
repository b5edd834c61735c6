// Level codes: every shipped level goes through a code and back unchanged and still wins in the
// real game; each kind of damage is refused with a message that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/LevelCode.h"
#include "platform/headless/Replay.h"

using namespace sawdust;

namespace {

namespace fs = std::filesystem;

// Loads levels/normal and then levels/hard. A file that does not parse is reported and left out,
// so the caller's count fails as well. The checks are EXPECT because ASSERT returns without a
// value, which a function returning a vector cannot do.
std::vector<LevelConfig> ShippedLevels() {
    std::vector<LevelConfig> levels;
    for (const char* list : {"normal", "hard"}) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::path(SAWDUST_ASSET_DIR) / "levels" / list))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        // directory_iterator promises no order; sorting by path makes each run walk the levels
        // alike.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            LevelLoad load = ParseLevel(text.str(), file.string());
            EXPECT_TRUE(load) << load.error;
            if (load) levels.push_back(std::move(*load.level));
        }
    }
    return levels;
}

// Fields not set here keep their defaults. The cells are not checked, so a test can build boards
// the encoder must refuse, such as one with (3, 1) on a 2 x 1 board.
LevelData Board(int width, int height, std::vector<GridPos> blueprint) {
    LevelData d;
    d.Width = width;
    d.Height = height;
    d.ListPosBluePrintBlock = std::move(blueprint);
    return d;
}

// Fails the running test on an encoding error but still returns, so the caller goes on with
// whatever code came back.
std::string CodeOf(const LevelData& d, std::string_view name = "") {
    const LevelCodeWrite w = EncodeLevel(d, name);
    EXPECT_TRUE(w.error.empty()) << w.error;
    return w.code;
}

} // namespace

TEST(LevelCode, EveryShippedLevelSurvivesTheCodeAndItsSolutionWinsFromIt) {
    const std::vector<LevelConfig> levels = ShippedLevels();
    // Without the exact count, an empty or half-read folder would let the loop below pass with
    // little or nothing checked.
    ASSERT_EQ(levels.size(), 100u);
    for (const LevelConfig& file : levels) {
        SCOPED_TRACE(file.source);
        const std::string code = CodeOf(file.LevelData, file.Name);
        EXPECT_LE(code.size(), kLevelCodeMax);
        EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        const LevelLoad back = DecodeLevelCode(code);
        // The test must stop here on a refusal, because back.level is dereferenced next.
        ASSERT_TRUE(back) << back.error;
        const LevelConfig& got = *back.level;
        EXPECT_EQ(got.LevelData.Width, file.LevelData.Width);
        EXPECT_EQ(got.LevelData.Height, file.LevelData.Height);
        EXPECT_EQ(got.LevelData.ListPosBluePrintBlock, file.LevelData.ListPosBluePrintBlock);
        EXPECT_EQ(got.Name, file.Name);
        // The proof is made again and agrees with the pack's own.
        EXPECT_EQ(got.SolutionLength, file.SolutionLength);
        EXPECT_EQ(got.Solution, file.Solution);
        EXPECT_EQ(got.HintMask, file.HintMask);

        // The game is built from the decoded level but played with the file's own solution, so a
        // win shows that the board itself came through, not only that the fields compare equal.
        GameReplay game(got);
        ASSERT_TRUE(game.WaitForRest());
        for (char c : file.Solution) ASSERT_TRUE(game.Apply(c));
        EXPECT_TRUE(game.Won()) << file.Solution;
    }
}

// The largest case: both sides at 8 and a name of kLevelNameMax characters. Equality with
// kLevelCodeMax shows that the limit is exact, neither too short nor loose.
TEST(LevelCode, AFullEightByEightBoardWithTheLongestNameFits) {
    std::vector<GridPos> cells;
    for (int x = 1; x <= 8; ++x) cells.push_back({x, 1});
    const std::string name(kLevelNameMax, '-');
    const std::string code = CodeOf(Board(8, 8, cells), name);
    EXPECT_EQ(code.size(), kLevelCodeMax);
    // Bounds the constant itself, which the line above would let grow together with the code.
    EXPECT_LE(code.size(), 48u);
    const LevelLoad read = ReadLevelCode(code);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.level->Name, name);
    EXPECT_EQ(read.level->LevelData.ListPosBluePrintBlock, cells);
}

// Each call breaks one rule and looks for the words that name it. The underscore is refused in a
// name although a code may contain it, while '-' is accepted, as the name of dashes above shows.
// In the last call x = 3 is the first column past a width of 2.
TEST(LevelCode, NamesOutsideTheCodesCharactersAreRefusedWhenWriting) {
    const LevelData d = Board(2, 1, {{2, 1}});
    EXPECT_NE(EncodeLevel(d, "Caf\xC3\xA9").error.find("names take letters"), std::string::npos);
    EXPECT_NE(EncodeLevel(d, "a_b").error.find("'_'"), std::string::npos);
    EXPECT_NE(EncodeLevel(d, std::string(kLevelNameMax + 1, 'a')).error.find("at most 24"), std::string::npos);
    EXPECT_NE(EncodeLevel(Board(9, 1, {}), "").error.find("1 to 8"), std::string::npos);
    EXPECT_NE(EncodeLevel(Board(2, 1, {{3, 1}}), "").error.find("off the board"), std::string::npos);
}

TEST(LevelCode, EachKindOfDamageIsRefusedWithItsMessage) {
    const std::string good = CodeOf(Board(2, 1, {{2, 1}}), "Plank");
    ASSERT_TRUE(DecodeLevelCode(good)) << good;
    std::string wide = good;
    wide[1] = '_'; // width 15
    // Neither this code nor the wide one gets a new checksum, so their own messages appear only
    // while version and size are judged before the checksum.
    std::string version = good;
    version[0] = 'C';
    std::string changed = good;
    // Puts in a letter sure to differ: 'A' becomes 'B', anything else becomes 'A'.
    changed[4] = changed[4] == 'A' ? 'B' : 'A';
    struct Case {
        std::string code;
        const char* message;
    };
    // Positions in the messages count from 1, so replacing index 2 is reported at character 3.
    // Surplus characters are counted, with the singular for one and the plural for three. A
    // newline is named by its byte value, 10.
    const Case cases[] = {
        {"", "the code is empty"},
        {good.substr(0, 3), "truncated"},
        {good.substr(0, good.size() - 1), "truncated"},
        {good + "A", "damaged: 1 character more"},
        {good + "AAA", "damaged: 3 characters more"},
        {changed, "checksum does not match"},
        {good.substr(0, 2) + "=" + good.substr(3), "'=' at character 3"},
        {good.substr(0, 2) + "\n" + good.substr(3), "byte 10 at character 3"},
        {version, "format version 2, this game reads version 1"},
        {wide, "too large or empty: 15 x"},
        {std::string(300, 'B'), "too large (more than 256"},
        // Well-formed codes of levels that cannot be won: the proof is made, never taken on trust.
        {CodeOf(Board(2, 1, {{1, 1}, {2, 1}})), "cannot be won: no command string carves"},
    };
    for (const Case& c : cases) {
        const LevelLoad load = DecodeLevelCode(c.code);
        EXPECT_FALSE(load) << c.code;
        EXPECT_EQ(load.error.rfind("level code: ", 0), 0u) << load.error;
        EXPECT_NE(load.error.find(c.message), std::string::npos) << c.code << ": " << load.error;
    }
    // With only 50 states allowed, the search ends before it has an answer for this 5 x 5 board.
    // That must read as too deep to prove and not as cannot be won, since giving up proves nothing
    // either way.
    solver::SolveLimits tight;
    tight.maxStates = 50;
    const LevelLoad deep = DecodeLevelCode(CodeOf(Board(5, 5, {{1, 5}})), tight);
    EXPECT_NE(deep.error.find("too deep to prove"), std::string::npos) << deep.error;
}

// Tries the 63 other characters at each position. The good code is read first, so a refusal can be
// put down to the change.
TEST(LevelCode, AnyOneChangedCharacterIsRefused) {
    const std::string good = CodeOf(Board(4, 3, {{1, 1}, {4, 1}, {4, 2}}), "Hook");
    ASSERT_TRUE(ReadLevelCode(good));
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (size_t i = 0; i < good.size(); ++i)
        for (char c : alphabet) {
            if (c == good[i]) continue;
            std::string bad = good;
            bad[i] = c;
            EXPECT_FALSE(ReadLevelCode(bad)) << "character " << i + 1 << " as " << c << ": " << bad;
        }
}

TEST(LevelCode, AHangingBlueprintIsNamedOnlyOnceTheSearchSaysNo) {
    // The worm can hold a hanging cell up as the wood matches: such a level is still won.
    LevelConfig held;
    // No blueprint cell under or beside (2, 3) leads down to row 1, so it cannot stand by itself.
    held.LevelData = Board(3, 3, {{2, 3}});
    EXPECT_FALSE(BlueprintCanStand(held.LevelData));
    // The proof also fills in Solution, SolutionLength and HintMask on the level it is given; the
    // next two lines check that they agree with each other.
    EXPECT_EQ(ProveLevel(held, {}), Verdict::Solvable);
    EXPECT_EQ(held.SolutionLength, static_cast<int32_t>(held.Solution.size()));
    EXPECT_EQ(held.HintMask, HintMaskFor(held.LevelData, held.Solution));
    // An overhang joined to a standing cell stands.
    EXPECT_TRUE(BlueprintCanStand(Board(3, 3, {{1, 1}, {1, 2}, {2, 2}, {3, 2}})));
    // ProveLevel has just solved this same board, yet the answer is CannotStand: UnsolvableVerdict
    // picks the reason for a no, so it means something only after the search has failed. The full
    // 2 x 1 board rests on the floor, so its reason is plain Unsolvable.
    EXPECT_EQ(UnsolvableVerdict(Board(3, 3, {{2, 3}})), Verdict::CannotStand);
    EXPECT_EQ(UnsolvableVerdict(Board(2, 1, {{1, 1}, {2, 1}})), Verdict::Unsolvable);
}
