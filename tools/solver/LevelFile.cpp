/*
 * Turns the JSON text of a level into a checked Level, and a Level back into text with one fixed
 * layout. LoadLevel passes what ReadInputFile returns to ParseLevel, which takes the fields
 * through a Reader and throws a LevelError at the first problem. Width and Height are read before
 * the blueprint because its cells are checked against them. In the other direction SaveLevel hands
 * the text from FormatLevel to WriteFileReplacing, which touches the target only by a final
 * rename.
 */
#include "solver/LevelFile.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/files/RegularFile.h"

namespace sawdust::solver {
namespace {

using nlohmann::json;

// Level files nest three deep (object, list, pair); a deeper file is refused while it is read,
// before anything recursive (printing it in a message) could run out of stack.
constexpr int kMaxDepth = 8;

// A value as shown in a message: cut short, so that one bad field gives one short line.
std::string Shown(const json& v) {
    std::string text = v.dump();
    // 37 characters and three dots make 40, so a text of exactly 40 passes uncut.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Typed access to the fields of one parsed object. Both members are references, so document and
// source name must outlive the Reader. A missing field gives the fallback, while a field that is
// present with the wrong type, null included, is an error.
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
        // A number written as 5.0 counts as a float in the JSON library and is refused although
        // its value is whole.
        if (!v->is_number_integer()) Fail(field, "expected an integer, got " + Shown(*v));
        // Read wide, so that 4294967301 fails the range check instead of wrapping to 5 in an int.
        const auto n = v->get<long long>();
        if (n < lo || n > hi)
            Fail(field, "expected " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + Shown(*v));
        return static_cast<int>(n);
    }

    bool Bool(const char* field, bool fallback) const {
        const json* v = Find(field);
        if (!v) return fallback;
        if (!v->is_boolean()) Fail(field, "expected true or false, got " + Shown(*v));
        return v->get<bool>();
    }

    std::string String(const char* field) const {
        const json* v = Find(field);
        if (!v) return {};
        if (!v->is_string()) Fail(field, "expected a string, got " + Shown(*v));
        return v->get<std::string>();
    }
};

} // namespace

// The base class is built first, from file and field while they still hold their text; only then
// are they moved into the members. An empty field drops out of the message, which then reads
// "a.json: problem".
LevelError::LevelError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(file + (field.empty() ? ": " : ": field '" + field + "': ") + problem),
      m_File(std::move(file)), m_Field(std::move(field)) {}

// Unknown fields are ignored. The length of HintMask and the match between SolutionLength and
// Solution are not checked here, so a level that is stale in these still loads and can be reported
// by CheckLevel or mended by Regenerate.
Level ParseLevel(std::string_view text, const std::string& source) {
    // The JSON reader takes a NUL byte for the end of its input, so whatever followed one would
    // pass unread; no JSON text holds one.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw LevelError(source, "", "not valid JSON: a NUL byte at byte " + std::to_string(nul + 1));
    json doc;
    try {
        // The callback runs while the parser descends. A LevelError is no json::exception, so it
        // passes the catch below unchanged.
        doc = json::parse(text, [&](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) throw LevelError(source, "", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return true;
        });
    } catch (const json::exception& e) {
        // Syntax errors, bad UTF-8 and numbers too big for a double alike.
        std::string what = e.what();
        // The library opens its messages with a tag such as [json.exception.parse_error.101]; only
        // the readable rest is kept.
        if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
            what.erase(0, what.find("] ") + 2);
        throw LevelError(source, "", "not valid JSON: " + what);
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
        // The set only finds duplicates; the vector keeps the order of the file, which FormatLevel
        // writes back.
        std::set<Cell> seen;
        for (size_t i = 0; i < cells->size(); ++i) {
            const json& p = (*cells)[i];
            const std::string where = "entry " + std::to_string(i) + " " + Shown(p);
            if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer())
                in.Fail("ListPosBluePrintBlock", where + ": expected [x, y] with integers");
            const long long x = p[0].get<long long>(), y = p[1].get<long long>();
            // Coordinates count from 1: on a 5 x 5 board [5, 5] fits and [0, 3] does not. The
            // casts to int come after this check and so lose nothing.
            if (x < 1 || x > level.width || y < 1 || y > level.height)
                in.Fail("ListPosBluePrintBlock", where + ": outside the " + std::to_string(level.width) + " x " +
                                                     std::to_string(level.height) + " board");
            const Cell c{static_cast<int>(x), static_cast<int>(y)};
            if (!seen.insert(c).second) in.Fail("ListPosBluePrintBlock", where + ": listed twice");
            level.blueprint.push_back(c);
        }
    }

    if (const json* mask = in.Find("HintMask")) {
        if (!mask->is_array()) in.Fail("HintMask", "expected a list of true/false");
        for (const json& v : *mask) {
            if (!v.is_boolean()) in.Fail("HintMask", "expected true or false, got " + Shown(v));
            level.hintMask.push_back(v.get<bool>());
        }
    }

    level.solution = in.String("Solution");
    for (char c : level.solution)
        if (!CommandFromChar(c)) in.Fail("Solution", std::string("unknown command '") + c + "', expected U, D, L or R");
    // Read after Solution, whose length is the fallback. A stored value that disagrees is kept as
    // it is.
    level.solutionLength = in.Int("SolutionLength", static_cast<int>(level.solution.size()), 0, 1 << 20);
    return level;
}

std::string ReadInputFile(const std::filesystem::path& path) {
    // Opened without blocking and checked before a byte is read (a stat first, then an open,
    // would still hang on a FIFO put there in between).
    std::string error;
    std::optional<std::string> text = platform::ReadRegularFile(path.string(), kMaxInputBytes, error);
    if (!text) throw LevelError(path.string(), "", error);
    return std::move(*text);
}

// The lead byte gives the length of a sequence and the smallest code that needs that length; each
// further byte adds six bits. C3 A9 gives 3 << 6 | 0x29 = 0xE9, which is at least 0x80 and passes,
// while C0 80 gives 0 and fails. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0, least = 0;
        if (lead < 0x80) length = 1, code = lead;
        else if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1Fu, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0Fu, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07u, least = 0x10000;
        else return false;
        // A sequence cut off by the end of the text stops here, before the loop could read past
        // it.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

Level LoadLevel(const std::filesystem::path& path) { return ParseLevel(ReadInputFile(path), path.string()); }

// RunPack compares two of these texts to see whether a level changed, so equal levels must give
// equal text. The strings go through the JSON library for quotes and escapes, which throws if they
// are not UTF-8.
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

void SaveLevel(const Level& level, const std::filesystem::path& path) { WriteFileReplacing(path, FormatLevel(level)); }

void WriteFileReplacing(const std::filesystem::path& path, std::string_view text) {
    namespace fs = std::filesystem;
    // A random suffix keeps two writers of the same folder off each other's temporary files.
    static std::mutex guard;
    // One generator serves the whole process. It must not be called by two threads at once, hence
    // the lock around the draw.
    static std::mt19937_64 random{std::random_device{}()};
    uint64_t suffix = 0;
    {
        const std::lock_guard lock(guard);
        suffix = random();
    }
    // A dot, 16 hex digits and the terminator take 18 of these bytes.
    char tag[24];
    std::snprintf(tag, sizeof tag, ".%016llx", static_cast<unsigned long long>(suffix));
    // The file lies in the target's own folder because a rename cannot cross file systems. Its
    // name ends in .tmp, so LoadPack, which takes only .json, passes over one left behind.
    const fs::path temporary = path.parent_path() / ("." + path.filename().string() + tag + ".tmp");
    const std::string name = path.string();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(name + ": cannot be written (cannot create a file in its folder)");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes what is still buffered, so a full disk may show only now. The stream has
        // to be tested after this and before the rename, or a cut-off file could replace a whole
        // one.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw std::runtime_error(name + ": cannot be written (the disk may be full)");
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error(name + ": cannot be written: " + ec.message());
    }
}

} // namespace sawdust::solver
