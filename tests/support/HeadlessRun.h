#pragma once
// Runs the headless program in this process, as `sawdust --headless ARGS...` would from a shell,
// and hands back its exit status and what it printed. Tests that use it call
// SKIP_WITHOUT_STREAM_CAPTURE() first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Headless.h"

namespace headlessrun {

struct Outcome {
    int code;
    std::string out, err;
};

inline Outcome Headless(std::vector<std::string> args) {
    args.insert(args.begin(), {"sawdust", "--headless"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = sawdust::RunHeadless(static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

} // namespace headlessrun
