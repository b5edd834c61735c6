/*
 * Turns a level file into its level code, or a code back into level text, one conversion per call.
 * The result reaches out only after the whole conversion has succeeded; a refusal puts a prefixed
 * message on err and returns kExitBadInput.
 */
#include "solver/CodeCommands.h"

#include <ostream>
#include <string>

#include "board/LevelCode.h"
#include "solver/CommandLine.h"
#include "solver/LevelFile.h"

namespace sawdust::solver {

int RunCodeCommand(std::string_view mode, std::string_view arg, std::ostream& out, std::ostream& err) {
    auto bad = [&](const std::string& message) {
        err << "sawdust-author: " << message << '\n';
        return kExitBadInput;
    };
    if (mode == "encode") {
        const std::string path(arg);
        std::string text;
        try {
            text = ReadInputFile(path);
        } catch (const LevelError& e) {
            return bad(e.what());
        }
        // The game's own loader: a file the game would refuse has no code either.
        const LevelLoad load = ::ParseLevel(text, path);
        if (!load) return bad(load.error);
        const LevelCodeWrite code = EncodeLevel(load.level->LevelData, load.level->Name);
        if (code.code.empty()) return bad(path + ": no code: " + code.error);
        out << code.code << '\n';
        return kExitOk;
    }
    // Any mode but "encode" lands here, and arg is then the code itself, not a path.
    const LevelLoad load = DecodeLevelCode(arg);
    if (!load) return bad(load.error);
    const LevelConfig& config = *load.level;
    Level level;
    level.hard = config.LevelData.hard;
    level.index = config.LevelData.Level;
    level.width = config.LevelData.Width;
    level.height = config.LevelData.Height;
    // The loader's config and the solver's Level are separate types, so each field is carried over
    // by hand. One left out would print with Level's own default.
    for (const GridPos& p : config.LevelData.ListPosBluePrintBlock) level.blueprint.push_back({p.x, p.y});
    level.hintMask = config.HintMask;
    level.solution = config.Solution;
    level.solutionLength = config.SolutionLength;
    level.name = config.Name;
    out << FormatLevel(level);
    return kExitOk;
}

} // namespace sawdust::solver
