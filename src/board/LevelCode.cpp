/*
 * Packs a level's size, blueprint and name into a short text code, reads such codes back, and
 * proves by search that a level can be won. The bits run in a fixed order: version, width, height,
 * one per cell, name length, name, zero padding, then a checksum. EncodeLevel and ReadLevelCode
 * walk that order separately, so they must change together. DecodeLevelCode reads a code first and
 * then has ProveLevel search it, which also fills in the solution, its length and the hint mask.
 */
#include "board/LevelCode.h"

#include <nlohmann/json.hpp>

namespace sawdust {

namespace {

// A symbol's value is its place in this string, 'A' being 0 and '_' 63, so the order is part of
// the format: moving a character changes what existing codes mean.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// The name's characters, six bits each: the same order, with space and '-' in the last two places.
constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -";
// Three symbols of six bits hold exactly the checksum's 18 bits.
constexpr int kChecksumChars = 3;

int SymbolOf(char c) {
    const size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// 18 bits over every symbol before the checksum (the version's included): a changed, swapped,
// dropped or added character shows.
uint32_t Checksum(std::string_view symbols) {
    // FNV-1a over the symbols' values rather than their character codes; each step feeds on the
    // last, so order counts.
    uint32_t h = 2166136261u;
    for (char c : symbols) {
        h ^= static_cast<uint8_t>(SymbolOf(c));
        h *= 16777619u;
    }
    // Folds the top 14 bits onto the low ones, so that they too affect the 18 that are kept.
    return (h ^ (h >> 18)) & 0x3FFFFu;
}

// Collects bits, highest first, and emits a symbol for every six. The sides of a 3 x 3 board are
// 0011 0011: the first six bits make 12, written 'M', and the remaining 11 waits for the bits that
// follow.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            m_Acc = (m_Acc << 1) | ((value >> i) & 1u);
            if (++m_Count == 6) Flush();
        }
    }
    std::string Finish() {
        while (m_Count) Put(0, 1);
        // Moves the text out, so a writer is good for one Finish.
        return std::move(m_Text);
    }

private:
    void Flush() {
        m_Text += kAlphabet[m_Acc];
        m_Acc = 0;
        m_Count = 0;
    }
    std::string m_Text;
    uint32_t m_Acc = 0;
    int m_Count = 0;
};

// Expects symbols already checked against the alphabet: SymbolOf's -1 would otherwise be read as a
// run of one bits.
class BitReader {
public:
    explicit BitReader(std::string_view symbols) : m_Symbols(symbols) {}
    // False once the bits run out.
    bool Get(int bits, uint32_t& value) {
        // When the bits run out, value holds only those read so far, so the result must be tested
        // before value is used.
        value = 0;
        for (int i = 0; i < bits; ++i) {
            // Bit 8 lies in symbol 1, two places from its top, so that symbol is shifted down by 5
            // - 2 = 3.
            const size_t symbol = m_Bit / 6;
            if (symbol >= m_Symbols.size()) return false;
            const int bit = (SymbolOf(m_Symbols[symbol]) >> (5 - m_Bit % 6)) & 1;
            value = (value << 1) | static_cast<uint32_t>(bit);
            ++m_Bit;
        }
        return true;
    }
    // The symbols the bits read so far reach into.
    size_t SymbolsUsed() const { return (m_Bit + 5) / 6; }
    // The bits left in the last symbol read into are zero.
    bool PaddingIsZero() {
        // Reads on to the symbol's end, which leaves SymbolsUsed unchanged; at a boundary there is
        // nothing to read and the answer is true.
        uint32_t v = 0;
        while (m_Bit % 6)
            if (!Get(1, v) || v) return false;
        return true;
    }

private:
    std::string_view m_Symbols;
    size_t m_Bit = 0;
};

LevelLoad Refuse(const std::string& why) {
    LevelLoad load;
    load.error = std::string(kLevelCodeSource) + ": " + why;
    return load;
}

} // namespace

bool IsLevelNameChar(char c) { return kNameChars.find(c) != std::string_view::npos; }

// An empty result means the name fits; an empty name does too.
std::string CheckLevelName(std::string_view name) {
    if (name.size() > kLevelNameMax)
        return "the name has " + std::to_string(name.size()) + " characters, at most " + std::to_string(kLevelNameMax) +
               " fit in a code";
    for (char c : name)
        if (!IsLevelNameChar(c))
            return "the name holds '" + std::string(1, c) +
                   "': names take letters A-Z and a-z, digits, space and '-' only";
    return {};
}

// On refusal error is set and code stays empty. The data's hard flag and Level number are not
// written.
LevelCodeWrite EncodeLevel(const LevelData& data, std::string_view name) {
    LevelCodeWrite out;
    if (data.Width < kMinBoardSide || data.Width > kMaxBoardSide || data.Height < kMinBoardSide ||
        data.Height > kMaxBoardSide) {
        out.error = "the board is " + std::to_string(data.Width) + " x " + std::to_string(data.Height) +
                    ", codes hold boards of 1 to 8 cells each way";
        return out;
    }
    if (out.error = CheckLevelName(name); !out.error.empty()) return out;
    const sawdust::rules::Level rules = data.Rules();
    if (!rules.Reachable()) {
        out.error = "a blueprint cell lies off the board or is listed twice";
        return out;
    }
    // A 3 x 3 board named "Oak" takes 6 + 4 + 4 + 9 + 5 + 18 = 46 bits: eight symbols with two
    // bits of padding, and eleven characters with the checksum.
    BitWriter bits;
    bits.Put(kLevelCodeVersion, 6);
    bits.Put(static_cast<uint32_t>(data.Width), 4);
    bits.Put(static_cast<uint32_t>(data.Height), 4);
    for (int y = 1; y <= data.Height; ++y)
        for (int x = 1; x <= data.Width; ++x) bits.Put((rules.Blueprint() & rules::CellBit(x, y)) ? 1 : 0, 1);
    // Five bits count to 31, so kLevelNameMax may not go beyond that.
    bits.Put(static_cast<uint32_t>(name.size()), 5);
    for (char c : name) bits.Put(static_cast<uint32_t>(kNameChars.find(c)), 6);
    out.code = bits.Finish();
    // Taken before its own symbols are appended, since the reader sums only what precedes them.
    const uint32_t sum = Checksum(out.code);
    // Highest six bits first: a sum of 70 splits into 0, 1 and 6 and is written "ABG".
    for (int i = kChecksumChars - 1; i >= 0; --i) out.code += kAlphabet[(sum >> (6 * i)) & 63u];
    return out;
}

LevelLoad ReadLevelCode(std::string_view code) {
    if (code.empty()) return Refuse("the code is empty");
    if (code.size() > kLevelCodeReadMax)
        return Refuse("the code is too large (more than " + std::to_string(kLevelCodeReadMax) +
                      " characters; a level's code has at most " + std::to_string(kLevelCodeMax) + ")");
    // Every character is checked before any bit is read, because the reader and the checksum rely
    // on it. Positions in the message count from 1.
    for (size_t i = 0; i < code.size(); ++i)
        if (SymbolOf(code[i]) < 0) {
            const auto c = static_cast<unsigned char>(code[i]);
            const std::string shown = c >= 0x20 && c < 0x7F ? "'" + std::string(1, code[i]) + "'" : "byte " + std::to_string(c);
            return Refuse("the code is damaged: " + shown + " at character " + std::to_string(i + 1) +
                          " is not one of A-Z a-z 0-9 - _");
        }
    BitReader bits(code);
    uint32_t version = 0, width = 0, height = 0;
    // The result needs no test: the code is not empty, and one symbol holds these six bits.
    bits.Get(6, version);
    // Judged before anything else, checksum included, since the layout that follows is only known
    // for this version.
    if (version != static_cast<uint32_t>(kLevelCodeVersion))
        return Refuse("the code is of format version " + std::to_string(version) + ", this game reads version " +
                      std::to_string(kLevelCodeVersion));
    auto cutShort = [&] {
        return Refuse("the code is truncated: " + std::to_string(code.size()) + " characters end before the level does");
    };
    if (!bits.Get(4, width) || !bits.Get(4, height)) return cutShort();
    // Four bits can carry 0 to 15, so the range must be settled before the cell loops use it.
    if (width < kMinBoardSide || height < kMinBoardSide || width > kMaxBoardSide || height > kMaxBoardSide)
        return Refuse("the code's board is too large or empty: " + std::to_string(width) + " x " + std::to_string(height) +
                      ", a level is 1 to 8 cells each way");
    // The code carries neither hard nor Level, so a level read from one gets false and 0.
    nlohmann::json doc = {{"hard", false}, {"Level", 0}, {"Width", width}, {"Height", height}};
    nlohmann::json cells = nlohmann::json::array();
    for (uint32_t y = 1; y <= height; ++y)
        for (uint32_t x = 1; x <= width; ++x) {
            uint32_t keep = 0;
            if (!bits.Get(1, keep)) return cutShort();
            if (keep) cells.push_back({x, y});
        }
    doc["ListPosBluePrintBlock"] = std::move(cells);
    uint32_t nameLength = 0;
    if (!bits.Get(5, nameLength)) return cutShort();
    std::string name;
    for (uint32_t i = 0; i < nameLength; ++i) {
        uint32_t c = 0;
        if (!bits.Get(6, c)) return cutShort();
        // Six bits reach at most 63 and the table has 64 characters, so the index is always in
        // range.
        name += kNameChars[c];
    }
    // The checksum is read before the padding and the name's length are judged: a damaged code
    // says so rather than naming whichever field the damage happened to land in.
    const size_t payload = bits.SymbolsUsed();
    if (code.size() < payload + kChecksumChars) return cutShort();
    if (code.size() > payload + kChecksumChars)
        return Refuse("the code is damaged: " + std::to_string(code.size() - payload - kChecksumChars) +
                      (code.size() - payload - kChecksumChars == 1 ? " character" : " characters") + std::string(" more than its level takes"));
    uint32_t stored = 0;
    for (size_t i = payload; i < code.size(); ++i) stored = (stored << 6) | static_cast<uint32_t>(SymbolOf(code[i]));
    if (stored != Checksum(code.substr(0, payload))) return Refuse("the code is damaged: its checksum does not match");
    if (!bits.PaddingIsZero()) return Refuse("the code is damaged: its last level character has stray bits");
    // Every decoded character is a permitted one, so only the length can fail here.
    if (std::string why = CheckLevelName(name); !why.empty()) return Refuse(why);
    if (!name.empty()) doc["Name"] = name;
    // The same loader as the pack's files: whatever a level file may not hold, a code may not either.
    return ParseLevel(doc.dump(), kLevelCodeSource);
}

solver::Level SolverLevel(const LevelData& data) {
    solver::Level l;
    l.hard = data.hard;
    l.index = data.Level;
    l.width = data.Width;
    l.height = data.Height;
    for (const GridPos& p : data.ListPosBluePrintBlock) l.blueprint.push_back({p.x, p.y});
    return l;
}

// One flag per cell in build order: true where wood stays, false where the solution eats it. An
// unknown command ends the replay, and the mask made so far is returned.
std::vector<bool> HintMaskFor(const LevelData& data, std::string_view solution) {
    const solver::Model model(SolverLevel(data));
    std::vector<bool> mask(static_cast<size_t>(data.Width * data.Height), true);
    rules::CellIds ids = rules::BuildOrderIds(data.Width, data.Height);
    solver::State s = model.Start();
    for (char ch : solution) {
        const auto c = solver::CommandFromChar(ch);
        if (!c) break;
        // Apply updates ids as wood falls, so the eaten cell is looked up in a copy from before
        // the step. If wood built as cell 10 has dropped to bit 2 and is eaten there, mask[10] is
        // cleared, not mask[2].
        const rules::CellIds before = ids;
        const solver::StepResult r = model.Apply(s, *c, {.reverseTies = false, .ids = &ids});
        if (r.eatenBit >= 0) mask[static_cast<size_t>(before[static_cast<size_t>(r.eatenBit)])] = false;
        s = r.state;
        if (r.won) break;
    }
    return mask;
}

bool BlueprintCanStand(const LevelData& data) {
    // Wood falls in 4-connected groups: a group of the blueprint stands when one of its cells is
    // on the floor (row 1). Anything else would have to hang in the air.
    const rules::Wood all = data.Rules().Blueprint();
    // Grows from the floor cells until a pass adds nothing. With cells (1, 1), (1, 2) and (3, 2),
    // the second joins through the first, the third never does, and the answer is false. An empty
    // blueprint gives true.
    rules::Wood standing = 0;
    for (int x = 1; x <= data.Width; ++x)
        if (all & rules::CellBit(x, 1)) standing |= rules::CellBit(x, 1);
    for (bool grew = true; grew;) {
        grew = false;
        for (int y = 1; y <= data.Height; ++y)
            for (int x = 1; x <= data.Width; ++x) {
                const rules::Wood bit = rules::CellBit(x, y);
                if (!(all & bit) || (standing & bit)) continue;
                const bool touches = (x > 1 && (standing & rules::CellBit(x - 1, y))) ||
                                     (x < data.Width && (standing & rules::CellBit(x + 1, y))) ||
                                     (y > 1 && (standing & rules::CellBit(x, y - 1))) ||
                                     (y < data.Height && (standing & rules::CellBit(x, y + 1)));
                if (touches) {
                    standing |= bit;
                    grew = true;
                }
            }
    }
    return standing == all;
}

// Only names the cause once a search has found no solution; true from BlueprintCanStand does not
// itself mean that a level can be won.
Verdict UnsolvableVerdict(const LevelData& data) {
    return BlueprintCanStand(data) ? Verdict::Unsolvable : Verdict::CannotStand;
}

Verdict ProveLevel(LevelConfig& level, const solver::SolveLimits& limits) {
    const solver::SolveResult r = solver::Solve(solver::Model(SolverLevel(level.LevelData)), limits);
    // A search that gave up proves nothing either way, so it is kept apart from one that ended
    // without a solution. In both cases the level is left untouched.
    if (!r.solved) return r.gaveUp ? Verdict::TooDeep : UnsolvableVerdict(level.LevelData);
    level.Solution = r.solution;
    level.SolutionLength = static_cast<int32_t>(r.solution.size());
    level.HintMask = HintMaskFor(level.LevelData, r.solution);
    return Verdict::Solvable;
}

solver::SolveLimits LevelCodeLimits() {
    solver::SolveLimits limits;
    // The hardest shipped level holds about 1.5 million states; a code is a stranger's level.
    limits.maxStates = 4'000'000;
    limits.maxMemoryMib = 512;
    return limits;
}

LevelLoad DecodeLevelCode(std::string_view code, const solver::SolveLimits& limits) {
    LevelLoad load = ReadLevelCode(code);
    if (!load) return load;
    // ProveLevel writes into load's own level, so the load returned for Solvable already carries
    // its solution and mask.
    switch (ProveLevel(*load.level, limits)) {
    case Verdict::Solvable: return load;
    case Verdict::CannotStand: return Refuse("its level cannot be won: no command string carves the blueprint, part of which would hang in the air");
    case Verdict::Unsolvable: return Refuse("its level cannot be won: no command string carves the blueprint");
    case Verdict::TooDeep: return Refuse("its level is too deep to prove: the search reached its limit first");
    }
    return Refuse("its level could not be proven");
}

} // namespace sawdust
