#pragma once
// sawdust-author encode FILE and sawdust-author decode CODE: level files to level codes and back.
#include <iosfwd>
#include <string_view>

namespace sawdust::solver {

// mode is "encode" (arg: a level file) or "decode" (arg: a code). The code, or the level file of
// the code with the solution and hint mask of a fresh proof, goes to out; one line naming the
// fault to err. Returns the exit status: 0, or 2 for a file or code that cannot be used.
int RunCodeCommand(std::string_view mode, std::string_view arg, std::ostream& out, std::ostream& err);

} // namespace sawdust::solver
