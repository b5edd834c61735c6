#include "platform/headless/NextMove.h"

#include <cstdio>
#include <string>

#include "flow/MoveAdvisor.h"
#include "platform/headless/Replay.h"

namespace sawdust {

int PrintNextMove(GameReplay& replay) {
    MoveAdvisor* advisor = MoveAdvisor::Instance();
    const std::optional<MoveAdvice> advice = advisor ? advisor->AnswerNow() : std::nullopt;
    if (!advice) {
        std::fprintf(stderr, "sawdust: --next: the level is not at rest, so there is no position to ask about\n");
        return 1;
    }
    std::string line = replay.ResultJson();
    line.insert(line.size() - 1, "," + MoveAdviceJson(*advice));
    std::printf("%s\n", line.c_str());
    if (advice->kind == MoveAdvice::Kind::TooDeep) {
        std::fprintf(stderr, "sawdust: --next: this one is too deep: the search reached its limits of %llu states "
                             "or %llu MiB\n",
                     static_cast<unsigned long long>(MoveAdvisor::kMaxStates),
                     static_cast<unsigned long long>(MoveAdvisor::kMaxMemoryMib));
        return 3;
    }
    return 0;
}

} // namespace sawdust
