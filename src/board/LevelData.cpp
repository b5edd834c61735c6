/*
 * Turns the text of a level file into a LevelConfig, or into a single message that names the
 * source and the fault. ParseLevel checks the raw text, lets the JSON library build a document,
 * and passes it to ReadRecord, which copies the fields across and stops at the first bad one. The
 * board's sides are read before the blueprint and the hint mask, because both are checked against
 * them. LevelData::Rules later packs the blueprint list into the bits that the rules work on.
 */
#include "board/LevelData.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Holds the field and the problem without the source; ParseLevel puts the source in front, so the
// readers below need not know it.
struct Fault {
    std::string message;
};

// Names the JSON type for "found ..." messages. Signed and unsigned integers both land in the
// default, so 7 reads as "a number" and 1.5 as "a fractional number".
std::string Describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "a fractional number";
    default: return "a number";
    }
}

// An int32 or a fault naming the field.
std::optional<int32_t> ReadInt(const json& v, const std::string& field, Fault& fault) {
    // Goes by how the number is stored: 5.0 is a float to the JSON library and is refused,
    // although its value is whole.
    if (!v.is_number_integer()) {
        fault.message = field + ": must be an integer, found " + Describe(v);
        return std::nullopt;
    }
    // The library keeps non-negative integers as unsigned 64-bit values. They are compared in that
    // type, because one above the int64 maximum would turn negative if read as int64_t and could
    // be reported with the wrong value.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            fault.message = field + ": " + std::to_string(u) + " is out of range";
            return std::nullopt;
        }
        return static_cast<int32_t>(u);
    }
    const auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max()) {
        fault.message = field + ": " + std::to_string(s) + " is out of range";
        return std::nullopt;
    }
    return static_cast<int32_t>(s);
}

// Needs "hard" and "Level"; the other keys may be absent, and keys it does not know are ignored.
// On a fault it returns false with `out` partly filled, so the caller must discard it.
bool ReadRecord(const json& doc, LevelConfig& out, Fault& fault) {
    if (!doc.is_object()) {
        fault.message = "the file must hold one JSON object, found " + Describe(doc);
        return false;
    }
    LevelData& d = out.LevelData;

    auto hard = doc.find("hard");
    if (hard == doc.end()) {
        fault.message = "hard: missing";
        return false;
    }
    if (!hard->is_boolean()) {
        fault.message = "hard: must be true or false, found " + Describe(*hard);
        return false;
    }
    d.hard = hard->get<bool>();

    auto level = doc.find("Level");
    if (level == doc.end()) {
        fault.message = "Level: missing";
        return false;
    }
    auto index = ReadInt(*level, "Level", fault);
    if (!index) return false;
    if (*index < 0) {
        fault.message = "Level: " + std::to_string(*index) + " is negative; levels count from 0";
        return false;
    }
    d.Level = *index;

    // The target is written after the range check, so an absent key leaves the default side in
    // place. Both sides are settled here before any cell is compared with them.
    for (auto [name, target] : {std::pair<const char*, int32_t*>{"Width", &d.Width}, {"Height", &d.Height}}) {
        auto it = doc.find(name);
        if (it == doc.end()) continue; // 5 when missing
        auto side = ReadInt(*it, name, fault);
        if (!side) return false;
        if (*side < kMinBoardSide || *side > kMaxBoardSide) {
            fault.message = std::string(name) + ": " + std::to_string(*side) + " is outside " +
                            std::to_string(kMinBoardSide) + ".." + std::to_string(kMaxBoardSide);
            return false;
        }
        *target = *side;
    }

    // A missing list is accepted and leaves the blueprint empty.
    if (auto bp = doc.find("ListPosBluePrintBlock"); bp != doc.end()) {
        const std::string field = "ListPosBluePrintBlock";
        if (!bp->is_array()) {
            fault.message = field + ": must be an array of [x, y] cells, found " + Describe(*bp);
            return false;
        }
        for (size_t i = 0; i < bp->size(); ++i) {
            const json& cell = (*bp)[i];
            const std::string at = field + "[" + std::to_string(i) + "]";
            if (!cell.is_array() || cell.size() != 2) {
                fault.message = at + ": must be an [x, y] pair, found " + Describe(cell);
                return false;
            }
            auto x = ReadInt(cell[0], at + ".x", fault);
            if (!x) return false;
            auto y = ReadInt(cell[1], at + ".y", fault);
            if (!y) return false;
            const GridPos p{*x, *y};
            // Cells count from 1, so on a 5 x 5 board (1, 1) and (5, 5) are the corners and (0, 0)
            // is refused.
            if (p.x < 1 || p.x > d.Width || p.y < 1 || p.y > d.Height) {
                fault.message = at + ": cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                ") lies outside the " + std::to_string(d.Width) + " x " + std::to_string(d.Height) +
                                " board, so the level could never be won";
                return false;
            }
            // A linear search is enough: kept cells are distinct and on the board, so the list
            // cannot grow past 64 entries on the largest board, 8 x 8.
            if (std::find(d.ListPosBluePrintBlock.begin(), d.ListPosBluePrintBlock.end(), p) !=
                d.ListPosBluePrintBlock.end()) {
                fault.message = at + ": cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is listed twice";
                return false;
            }
            d.ListPosBluePrintBlock.push_back(p);
        }
    }

    if (auto mask = doc.find("HintMask"); mask != doc.end()) {
        if (!mask->is_array()) {
            fault.message = "HintMask: must be an array of true/false, found " + Describe(*mask);
            return false;
        }
        // A mask that is present must cover the whole board, for example 25 entries for 5 x 5. An
        // empty array is therefore refused, and an empty HintMask means that the key was absent.
        const size_t cells = static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height);
        if (mask->size() != cells) {
            fault.message = "HintMask: has " + std::to_string(mask->size()) + " entries, the board has " +
                            std::to_string(cells) + " cells";
            return false;
        }
        for (size_t i = 0; i < mask->size(); ++i) {
            if (!(*mask)[i].is_boolean()) {
                fault.message = "HintMask[" + std::to_string(i) + "]: must be true or false, found " + Describe((*mask)[i]);
                return false;
            }
            out.HintMask.push_back((*mask)[i].get<bool>());
        }
    }

    if (auto sol = doc.find("Solution"); sol != doc.end()) {
        if (!sol->is_string()) {
            fault.message = "Solution: must be a string of U, D, L, R, found " + Describe(*sol);
            return false;
        }
        out.Solution = sol->get<std::string>();
        // The position found counts from 0 and the message from 1: in "UDX" the search gives 2 and
        // the message says letter 3. An empty string passes.
        if (auto bad = out.Solution.find_first_not_of("UDLR"); bad != std::string::npos) {
            fault.message = "Solution: letter " + std::to_string(bad + 1) + " is not one of U, D, L, R";
            return false;
        }
    }
    // Read independently of Solution: either key may appear without the other, and the two are not
    // compared here.
    if (auto len = doc.find("SolutionLength"); len != doc.end()) {
        const auto n = ReadInt(*len, "SolutionLength", fault);
        if (!n) return false;
        if (*n < 0) {
            fault.message = "SolutionLength: must not be negative, found " + std::to_string(*n);
            return false;
        }
        out.SolutionLength = *n;
    }
    if (auto name = doc.find("Name"); name != doc.end()) {
        if (!name->is_string()) {
            fault.message = "Name: must be a string, found " + Describe(*name);
            return false;
        }
        out.Name = name->get<std::string>();
    }
    return true;
}

} // namespace

LevelLoad ParseLevel(std::string_view text, const std::string& source) {
    LevelLoad result;
    // The JSON reader takes a NUL byte for the end of its input, so whatever followed one
    // would pass unread; no JSON text holds one.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        result.error = source + ": not valid JSON (a NUL byte at byte " + std::to_string(nul + 1) + ")";
        return result;
    }
    try {
        // Parsing the whole range makes text after the first JSON value a parse error, which is
        // how a second object in the file is refused.
        json doc = json::parse(text.begin(), text.end());
        LevelConfig config;
        config.source = source;
        Fault fault;
        if (ReadRecord(doc, config, fault)) {
            // The config is handed over once the whole record has passed, so a caller does not see
            // a half-read level.
            result.level = std::move(config);
        } else {
            result.error = source + ": " + fault.message;
        }
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        result.error = source + ": not valid JSON (" + what + ")";
    } catch (const std::exception& e) {
        // Catches what is not a syntax error, such as a number too large for a double, which the
        // library reports with a different exception type.
        result.error = source + ": unreadable (" + std::string(e.what()) + ")";
    }
    return result;
}

// ReadRecord already refuses stray and repeated cells, but a LevelData can be filled without it,
// so both cases are checked again here.
sawdust::rules::Level LevelData::Rules() const {
    sawdust::rules::Wood blueprint = 0;
    bool reachable = true;
    for (const GridPos& p : ListPosBluePrintBlock) {
        const bool onBoard = p.x >= 1 && p.x <= Width && p.y >= 1 && p.y <= Height;
        const sawdust::rules::Wood bit = onBoard ? sawdust::rules::CellBit(p.x, p.y) : 0;
        // A cell off the board has no bit, and a repeated one finds its bit already set: (2, 3)
        // listed twice fails on the second pass. The loop still goes on, so the blueprint holds
        // all the cells that could be placed.
        if (!bit || (blueprint & bit)) reachable = false;
        blueprint |= bit;
    }
    return {Width, Height, blueprint, reachable};
}
