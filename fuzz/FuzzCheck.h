#pragma once
// A broken rule ends the run with a message; libFuzzer keeps the input that did it.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzcheck {

inline void Require(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
}

} // namespace fuzzcheck
