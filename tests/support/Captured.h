#pragma once
// Tests that read what the program prints capture this process's standard streams. Compiled to
// wasm and run under node, those streams are node's own and cannot be redirected from inside,
// so such a test skips itself there; it runs everywhere else.
#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_STREAM_CAPTURE() GTEST_SKIP() << "the program's output cannot be captured under node"
#else
#define SKIP_WITHOUT_STREAM_CAPTURE() static_cast<void>(0)
#endif
