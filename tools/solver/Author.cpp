/*
 * Turns a plain-text list of levels into Level values. Lines are read one at a time; a header
 * opens a level, board lines collect in rows, and close checks and stores them. The lambdas share
 * the parser's local state, so a level must be closed before its name, section or start line is
 * overwritten. The first problem throws LevelError, and no partial list is returned.
 */
#include "solver/Author.h"

#include <sstream>

#include "solver/LevelFile.h"

namespace sawdust::solver {

std::vector<Level> ParseLevelSource(std::string_view text, const std::string& source) {
    std::vector<Level> levels;
    std::vector<std::string> rows;
    // Normal levels count in slot 0 and hard ones in slot 1, so each section numbers its levels
    // from 0, even when a section heading appears twice.
    int counts[2] = {0, 0};
    bool hard = false;
    int lineNo = 0, startLine = 0;
    std::string name;
    bool open = false;

    auto fail = [&](int line, const std::string& problem) -> void {
        throw LevelError(source, "line " + std::to_string(line), problem);
    };
    // Harmless when no level is open, so every line that could end a level may call it.
    auto close = [&] {
        if (!open) return;
        open = false;
        if (rows.empty()) fail(startLine, "level \"" + name + "\" has no board");
        Level l;
        l.hard = hard;
        l.index = counts[hard]++;
        l.name = name;
        l.width = static_cast<int>(rows[0].size());
        // Rows are stored top first but y counts from the bottom: with height 3, y = 1 reads
        // rows[2].
        l.height = static_cast<int>(rows.size());
        if (l.width < 1 || l.width > kMaxSide || l.height > kMaxSide)
            fail(startLine, "board of \"" + name + "\" is not 1 to 8 cells each way");
        for (int r = 0; r < l.height; ++r) {
            if (static_cast<int>(rows[r].size()) != l.width) fail(startLine, "rows of \"" + name + "\" differ in length");
            for (int x = 1; x <= l.width; ++x) {
                const char ch = rows[r][x - 1];
                if (ch != '#' && ch != '.') fail(startLine, std::string("unknown cell '") + ch + "' in \"" + name + "\"");
            }
        }
        // Blueprint cells in build order: bottom row first, left to right.
        for (int y = 1; y <= l.height; ++y)
            for (int x = 1; x <= l.width; ++x)
                if (rows[l.height - y][x - 1] == '#') l.blueprint.push_back({x, y});
        levels.push_back(std::move(l));
        rows.clear();
    };

    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        // Names end up in JSON level files, which hold UTF-8 only.
        if (!IsValidUtf8(line)) fail(lineNo, "not valid UTF-8 text");
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') {
            close();
            continue;
        }
        if (line == "[normal]" || line == "[hard]") {
            close();
            // Set after close, so the level just ended keeps the section it was written in.
            hard = line == "[hard]";
            continue;
        }
        if (line.rfind("= ", 0) == 0) {
            close();
            name = line.substr(2);
            open = true;
            startLine = lineNo;
            continue;
        }
        if (!open) fail(lineNo, "board line outside a level: \"" + line + "\"");
        rows.push_back(line);
    }
    // The last level may end with the text, without a blank line after it.
    close();
    return levels;
}

} // namespace sawdust::solver
