#pragma once

namespace sawdust {

// The window is a program of its own, `sawdust-window`, beside this one: the display libraries
// it links are loaded only by a run that opens a window, never by headless runs, --help or the
// tools. Replaces this process with that program, handing on the whole command line. Returns
// only when it could not be started, having said why on stderr, with the exit code to use.
int RunWindowProgram(char** argv);

} // namespace sawdust
