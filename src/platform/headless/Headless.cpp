#include "platform/headless/Headless.h"

#include <cstdio>

namespace sawdust {

int RunHeadless(int, char**) {
    std::fprintf(stderr, "sawdust: the headless replay is not available in this build\n");
    return 2;
}

} // namespace sawdust
