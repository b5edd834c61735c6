#pragma once

namespace sawdust {

// `sawdust --headless ...`: runs the game without a window in simulated time.
// Returns the process exit code.
int RunHeadless(int argc, char** argv);

} // namespace sawdust
