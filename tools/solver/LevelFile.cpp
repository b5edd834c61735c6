#include "solver/LevelFile.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace sawdust::solver {
namespace {

using nlohmann::json;

struct Reader {
    const json& doc;
    const std::string& source;

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw LevelError(source, field, problem);
    }

    const json* Find(const char* field) const {
        auto it = doc.find(field);
        return it == doc.end() ? nullptr : &*it;
    }

    int Int(const char* field, int fallback, int lo, int hi) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_number_integer()) Fail(field, "expected an integer, got " + v->dump());
        const auto n = v->get<long long>();
        if (n < lo || n > hi)
            Fail(field, "expected " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + v->dump());
        return static_cast<int>(n);
    }

    bool Bool(const char* field, bool fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_boolean()) Fail(field, "expected true or false, got " + v->dump());
        return v->get<bool>();
    }

    std::string String(const char* field) const {
        const json* v = Find(field);
        if (!v) return {};
        if (!v->is_string()) Fail(field, "expected a string, got " + v->dump());
        return v->get<std::string>();
    }
};

} // namespace

LevelError::LevelError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(file + (field.empty() ? ": " : ": field '" + field + "': ") + problem),
      m_File(std::move(file)), m_Field(std::move(field)) {}

Level ParseLevel(std::string_view text, const std::string& source) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw LevelError(source, "", std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) throw LevelError(source, "", "expected a JSON object");
    const Reader in{doc, source};

    Level level;
    level.hard = in.Bool("hard", false);
    level.index = in.Int("Level", 0, 0, 999);
    level.width = in.Int("Width", 5, 1, kMaxSide);
    level.height = in.Int("Height", 5, 1, kMaxSide);
    level.name = in.String("Name");

    if (const json* cells = in.Find("ListPosBluePrintBlock")) {
        if (!cells->is_array()) in.Fail("ListPosBluePrintBlock", "expected a list of [x, y] pairs");
        std::set<Cell> seen;
        for (size_t i = 0; i < cells->size(); ++i) {
            const json& p = (*cells)[i];
            const std::string where = "entry " + std::to_string(i) + " " + p.dump();
            if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer())
                in.Fail("ListPosBluePrintBlock", where + ": expected [x, y] with integers");
            const Cell c{p[0].get<int>(), p[1].get<int>()};
            if (c.x < 1 || c.x > level.width || c.y < 1 || c.y > level.height)
                in.Fail("ListPosBluePrintBlock", where + ": outside the " + std::to_string(level.width) + " x " +
                                                     std::to_string(level.height) + " board");
            if (!seen.insert(c).second) in.Fail("ListPosBluePrintBlock", where + ": listed twice");
            level.blueprint.push_back(c);
        }
    }

    if (const json* mask = in.Find("HintMask")) {
        if (!mask->is_array()) in.Fail("HintMask", "expected a list of true/false");
        for (const json& v : *mask) {
            if (!v.is_boolean()) in.Fail("HintMask", "expected true or false, got " + v.dump());
            level.hintMask.push_back(v.get<bool>());
        }
    }

    level.solution = in.String("Solution");
    for (char c : level.solution)
        if (!CommandFromChar(c)) in.Fail("Solution", std::string("unknown command '") + c + "', expected U, D, L or R");
    level.solutionLength = in.Int("SolutionLength", static_cast<int>(level.solution.size()), 0, 1 << 20);
    return level;
}

Level LoadLevel(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LevelError(path.string(), "", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseLevel(text.str(), path.string());
}

std::string FormatLevel(const Level& level) {
    std::ostringstream out;
    out << "{\n";
    out << "  \"hard\": " << (level.hard ? "true" : "false") << ",\n";
    out << "  \"Level\": " << level.index << ",\n";
    out << "  \"Width\": " << level.width << ",\n";
    out << "  \"Height\": " << level.height << ",\n";
    out << "  \"ListPosBluePrintBlock\": [";
    for (size_t i = 0; i < level.blueprint.size(); ++i)
        out << (i ? ", " : "") << '[' << level.blueprint[i].x << ", " << level.blueprint[i].y << ']';
    out << "],\n";
    out << "  \"HintMask\": [";
    for (size_t i = 0; i < level.hintMask.size(); ++i) out << (i ? ", " : "") << (level.hintMask[i] ? "true" : "false");
    out << "],\n";
    out << "  \"Solution\": " << json(level.solution).dump() << ",\n";
    out << "  \"SolutionLength\": " << level.solutionLength << ",\n";
    out << "  \"Name\": " << json(level.name).dump() << "\n";
    out << "}\n";
    return out.str();
}

void SaveLevel(const Level& level, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << FormatLevel(level);
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

} // namespace sawdust::solver
