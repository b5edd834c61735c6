/*
 * Draws random blueprints for a day, searches them one at a time and keeps the best that passes.
 * DailyGenerator::Run drives the work: DrawShape proposes a level, a Candidate holds its search
 * across calls, and Judge scores the finished result into m_Best. The random state, the tried
 * boards and the counters live in the generator, so a later Run resumes where the last one
 * stopped. What a day yields depends on the exact sequence of draws, and on Mix, the board list
 * and the filters.
 */
#include "solver/Generator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "solver/Date.h"
#include "solver/Stepwise.h"

namespace sawdust::solver {

// The sliced search the generator runs, so that a frame never waits on a whole search.
using SlicedSearch = StepwiseSearch;

namespace {

using rules::CellOfBit;
using rules::Fill;
using rules::kColumn1;
using rules::kRow1;
using rules::Spread;

// Must stay in ascending order, because DrawShape looks keys up with a binary search.
constexpr Wood kShippedKeys[] = {
    0x0000000000000001ULL, 0x0000000000000007ULL, 0x0000000000000101ULL, 0x0000000000000203ULL,
    0x0000000000000507ULL, 0x0000000000000702ULL, 0x0000000000000705ULL, 0x0000000000001F11ULL,
    0x000000000000AAFFULL, 0x0000000000010103ULL, 0x0000000000010307ULL, 0x0000000000011F12ULL,
    0x000000000001ABFFULL, 0x0000000000020702ULL, 0x0000000000020705ULL, 0x0000000000040607ULL,
    0x0000000000040E15ULL, 0x0000000000040E1FULL, 0x0000000000060F09ULL, 0x0000000000063F12ULL,
    0x0000000000070207ULL, 0x0000000000071D17ULL, 0x0000000000090F07ULL, 0x00000000000A0E1FULL,
    0x00000000000E0A1BULL, 0x00000000000F0909ULL, 0x0000000000111B0EULL, 0x0000000000151F1FULL,
    0x00000000001F1111ULL, 0x000000000055FFFFULL, 0x00000000007F0808ULL, 0x0000000000FEFF42ULL,
    0x0000000001010F05ULL, 0x0000000001010F09ULL, 0x0000000001060B09ULL, 0x0000000001071E04ULL,
    0x00000000013BFFFFULL, 0x0000000002020707ULL, 0x0000000002070207ULL, 0x0000000002070702ULL,
    0x0000000002070F07ULL, 0x0000000003020F0AULL, 0x0000000003060B0EULL, 0x0000000004060F06ULL,
    0x00000000040C1F0EULL, 0x00000000040E1F04ULL, 0x0000000005050507ULL, 0x000000000505070FULL,
    0x0000000006070E06ULL, 0x0000000007010107ULL, 0x0000000007010301ULL, 0x0000000007010507ULL,
    0x0000000007040507ULL, 0x0000000007070202ULL, 0x00000000090F0604ULL, 0x00000000090F0F06ULL,
    0x000000000A0F0702ULL, 0x000000000A1F0E04ULL, 0x000000000E1F0404ULL, 0x000000000E1F0406ULL,
    0x000000000F09090FULL, 0x000000000F0F060FULL, 0x00000000101CFF7EULL, 0x00000000111B0E04ULL,
    0x00000000111B1F0EULL, 0x000000001F0E040EULL, 0x000000004266EFFFULL, 0x00000000A5E7FFFFULL,
    0x0000000103020205ULL, 0x000000010B0F0E04ULL, 0x0000000207020604ULL, 0x0000000207020702ULL,
    0x0000000207020707ULL, 0x0000000302020E0AULL, 0x0000000306030603ULL, 0x00000003060C0603ULL,
    0x000000040E04151FULL, 0x000000040E1F0E0EULL, 0x000000041F0E1F0EULL, 0x0000000505070604ULL,
    0x0000000507020702ULL, 0x0000000507070202ULL, 0x0000000603070201ULL, 0x0000000701070107ULL,
    0x0000000701070407ULL, 0x0000000E1F04040EULL, 0x000000111F0E040EULL, 0x000000151F040404ULL,
    0x000000151F04040EULL, 0x000000151F0E0404ULL, 0x000000151F0E0E1FULL, 0x0000001F0404040EULL,
    0x0000001F0E040E1FULL, 0x0000050507020202ULL, 0x0000060C06030604ULL, 0x00000E1F0E1F0E04ULL,
    0x00FFFFFFFFFFFFFFULL, 0x0103030303030303ULL, 0x0202020202020303ULL, 0x0507020702070202ULL,
};

// The same scrambling steps as DailyRandom::Next, without its counter. Both the day's seed and the
// shape classes come from here, so changing a constant changes the levels of the days.
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

Wood Rect(int width, int height) {
    Wood w = 0;
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) w |= CellBit(x, y);
    return w;
}

// The cell of the set's k-th bit (from the lowest).
Wood NthBit(Wood set, int k) {
    // Each round clears the lowest set bit, and the return isolates the next one: set 10110 with k
    // = 1 becomes 10100 and gives 00100. k must be below the number of set bits, or the result is
    // 0.
    for (; k > 0; --k) set &= set - 1;
    return set & (~set + 1);
}

// Bit i of a byte goes to bit 7 - i, so 0x01 maps to 0x80.
constexpr std::array<uint8_t, 256> kReversedBytes = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b >> i & 1) t[static_cast<size_t>(b)] |= static_cast<uint8_t>(0x80 >> i);
    return t;
}();

// Left for right within the first `width` columns.
Wood Mirror(Wood shape, int width) {
    Wood out = 0;
    for (int row = 0; row < kMaxSide; ++row) {
        // Reversing the byte sends column 1 to column 8, and the shift brings it back to column
        // `width`. With width 5, bit 0 goes to bit 7 and then to bit 4; columns beyond the width
        // are shifted out.
        const uint64_t bits = kReversedBytes[(shape >> (8 * row)) & 0xFF] >> (kMaxSide - width);
        out |= bits << (8 * row);
    }
    return out;
}

// The number of the rightmost occupied column, 0 for no wood; empty columns to its left count too.
int Columns(Wood w) {
    int most = 0;
    for (int x = 1; x <= kMaxSide; ++x)
        if (w & (kColumn1 << (x - 1))) most = x;
    return most;
}

// The empty set is handled apart, since its highest bit does not exist. Otherwise the highest
// bit's index divided by 8 is the row counted from 0.
int Rows(Wood w) { return w == 0 ? 0 : (63 - std::countl_zero(w)) / kMaxSide + 1; }

// The solution wins at its last command, the wood then rests as the blueprint, and neither the
// order of coinciding events nor a fall into wood plays a part.
bool WinsCleanly(const Level& level, std::string_view solution) {
    const Model model(level);
    State s = model.Start();
    for (size_t i = 0; i < solution.size(); ++i) {
        const auto c = CommandFromChar(solution[i]);
        if (!c) return false;
        const StepResult r = model.Apply(s, *c);
        // Replays the command from the same state with ties reversed. Only the normal result
        // carries on, so the two runs are compared afresh at each command.
        const StepResult other = model.Apply(s, *c, {.reverseTies = true});
        if (other.state != r.state || other.won != r.won || r.overlap) return false;
        // Rejects a win before the last command as well as a last command that does not win.
        if (r.won != (i + 1 == solution.size())) return false;
        s = r.state;
    }
    return s.wood == model.Blueprint();
}

} // namespace

// Zero returns early because the loops below would never find a bit to stop at. The one-bit shift
// runs only while column 1 is empty, so no cell slips into the row below.
Wood ShapeKey(Wood blueprint) {
    if (blueprint == 0) return 0;
    while (!(blueprint & kRow1)) blueprint >>= kMaxSide;
    while (!(blueprint & kColumn1)) blueprint >>= 1;
    return blueprint;
}

// Fills from the lowest cell and demands that the whole blueprint is reached, then that some cell
// lies in row 1.
bool Stands(Wood blueprint) {
    return blueprint != 0 && Fill(blueprint & (~blueprint + 1), blueprint) == blueprint && (blueprint & kRow1);
}

std::span<const Wood> ShippedShapeKeys() { return kShippedKeys; }

// The modulo is taken on the unsigned value, so the class lies in 0..4095 before the cast.
int64_t ShapeClass(Wood key) { return static_cast<int64_t>(Mix(key ^ 0x5A3D0057DA11ULL) % kDistinctDays); }

std::vector<bool> HintMaskOf(const Level& level, std::string_view solution) {
    const Model model(level);
    // Indexed by build-order id, not by grid bit, because falling wood changes its bit but keeps
    // its id.
    std::vector<bool> mask(static_cast<size_t>(level.width * level.height), true);
    CellIds ids = BuildOrderIds(level.width, level.height);
    State s = model.Start();
    for (char ch : solution) {
        const auto c = CommandFromChar(ch);
        if (!c) break;
        // Apply overwrites ids with the positions after the step, while eatenBit refers to the
        // grid before anything fell, so the lookup needs the earlier copy.
        const CellIds before = ids;
        const StepResult r = model.Apply(s, *c, {.ids = &ids});
        if (r.eatenBit >= 0) mask[static_cast<size_t>(before[static_cast<size_t>(r.eatenBit)])] = false;
        s = r.state;
        if (r.won) break;
    }
    return mask;
}

// The model is built from the level and the search from the model. Members are initialised in
// declaration order, so these three must keep theirs.
struct DailyGenerator::Candidate {
    Candidate(const Level& l, const SolveLimits& limits) : level(l), model(level), search(model, limits) {}
    Level level;
    Model model;
    SlicedSearch search;
};

DailyGenerator::DailyGenerator(int64_t day, uint64_t maxMemoryMib)
    : m_Day(day), m_MaxMemoryMib(maxMemoryMib),
      m_Random(Mix(static_cast<uint64_t>(day) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(kGeneratorVersion))) {}

// Defined here, where Candidate is a complete type, as the unique_ptr needs to destroy it.
DailyGenerator::~DailyGenerator() = default;

// Makes one attempt and returns false when the shape is rejected, leaving `out` untouched. Each
// Below call advances the shared random state, so adding, dropping or reordering one changes all
// later draws of the day.
bool DailyGenerator::DrawShape(Level& out) {
    ++m_Stats.shapes;
    DailyRandom& r = m_Random;
    // 3 x 3 holds so few shapes that, once one of them is a day's and fails, it comes up again
    // and again: a day took seconds drawing it.
    static constexpr std::array<std::array<int, 2>, 8> kBoards{
        {{3, 4}, {3, 5}, {4, 3}, {4, 4}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}};
    const auto [width, height] = kBoards[static_cast<size_t>(r.Below(static_cast<int>(kBoards.size())))];
    const bool mirrored = r.Below(2) == 0;
    // An odd width keeps its middle column in the half: width 5 gives 3, and column 3 mirrors onto
    // itself.
    const int half = mirrored ? (width + 1) / 2 : width;
    const Wood area = Rect(half, height);
    // A third to two thirds of the board stays.
    const int cells = width * height;
    // A 5 x 5 board aims for 8 to 16 cells, a 3 x 4 board for 4 to 8.
    const int target = std::max(4, cells / 3 + r.Below(cells / 3 + 1));
    Wood shape = CellBit(1 + r.Below(half), 1);
    for (;;) {
        // Counts the mirrored cells too. One drawn cell can add two, so the shape may end one
        // above the target.
        const int have = std::popcount(mirrored ? shape | Mirror(shape, width) : shape);
        if (have >= target) break;
        const Wood frontier = Spread(shape) & area & ~shape;
        // Must stop here on an empty frontier, since Below(0) would take a modulo by zero.
        if (frontier == 0) break;
        shape |= NthBit(frontier, r.Below(std::popcount(frontier)));
    }
    // The halves need not meet: on width 4, cells in column 1 alone mirror to column 4, and Stands
    // then rejects the shape.
    if (mirrored) shape |= Mirror(shape, width);
    // A shape that fills its box is a rectangle, not a picture; one too small says nothing.
    if (!Stands(shape) || std::popcount(shape) < 4 || Columns(shape) != width || Rows(shape) < 2) return false;
    if (shape == Rect(width, Rows(shape))) return false;
    const Wood key = ShapeKey(shape);
    // Adding kDistinctDays before the second modulo brings days before 1970 into range: day -1
    // belongs to class 4095.
    if (ShapeClass(key) != ((m_Day % kDistinctDays) + kDistinctDays) % kDistinctDays) return false;
    if (std::binary_search(std::begin(kShippedKeys), std::end(kShippedKeys), key)) return false;
    // A class can hold few shapes that come up often: each is searched once a day.
    const Wood tried = shape ^ (uint64_t(height) << 61);
    // The height sits in the top three bits, clear of boards at most 5 rows high, which use only
    // the lowest 40. The width needs no place, as the shape reaches the last column.
    if (std::find(m_Tried.begin(), m_Tried.end(), tried) != m_Tried.end()) return false;
    m_Tried.push_back(tried);
    out = Level{};
    out.width = width;
    out.height = height;
    for (int bit = 0; bit < kMaxSide * kMaxSide; ++bit)
        if (shape >> bit & 1) out.blueprint.push_back(CellOfBit(bit));
    return true;
}

void DailyGenerator::Judge(const Level& level, const SolveResult& result) {
    ++m_Stats.searches;
    m_Stats.states += result.visited;
    if (!result.solved) return;
    const int moves = static_cast<int>(result.solution.size());
    if (moves < kFewestMoves || moves > kMostMoves) return;
    if (!WinsCleanly(level, result.solution)) return;
    // 20 moves over 1024 states measure 30. The floor of 1 keeps the logarithm away from zero.
    const double measure = moves + std::log2(static_cast<double>(std::max<size_t>(1, result.visited)));
    // Counts a passing candidate even when it loses to the best one, because Run stops on this
    // count. On an equal measure the earlier candidate stays.
    ++m_Kept;
    if (m_Found && measure <= m_Stats.measure) return;
    m_Found = true;
    m_Stats.measure = measure;
    m_Best = level;
    m_Best.solution = result.solution;
    m_Best.solutionLength = moves;
    m_Best.hintMask = HintMaskOf(level, result.solution);
    m_Best.name = "Daily " + FormatDay(m_Day);
}

bool DailyGenerator::Run(size_t budget) {
    size_t spent = 0;
    while (!m_Done && spent < budget) {
        if (!m_Current) {
            Level level;
            // A draw costs one unit even when rejected, so a run of rejections still ends the
            // slice.
            ++spent;
            if (!DrawShape(level)) continue;
            SolveLimits limits;
            limits.maxStates = kCandidateStates;
            limits.maxMemoryMib = m_MaxMemoryMib;
            m_Current = std::make_unique<Candidate>(level, limits);
        }
        // An unfinished search stays in m_Current, and the next call continues it instead of
        // drawing again.
        if (!m_Current->search.Run(budget - spent)) return false; // the slice went to the search
        // Has to come before the reset, which destroys the level and the search being judged.
        Judge(m_Current->level, m_Current->search.Result());
        m_Current.reset();
        if (m_Kept >= kPicks || m_Stats.searches >= kMostSearches) m_Done = true;
        // A search that finished may have taken the rest of the slice.
        break;
    }
    return m_Done;
}

Level GenerateDaily(int64_t day, DailyStats* stats) {
    DailyGenerator generator(day);
    while (!generator.Run(1'000'000)) {
    }
    // Copied before the failure test, so the caller gets the counts even when this throws.
    if (stats) *stats = generator.Stats();
    if (generator.Failed())
        throw std::runtime_error("no daily level for " + FormatDay(day) + " after " +
                                 std::to_string(generator.Stats().searches) + " searches");
    return generator.Result();
}

} // namespace sawdust::solver
