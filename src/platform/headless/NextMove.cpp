/*
 * Checks the --next-limit value and asks the advisor about the position a play has come to rest
 * in. The answer's fields are spliced into the replay's closing line, so stdout still gets one
 * JSON object, and the exit code tells a full answer from a search that hit its limits.
 */
#include "platform/headless/NextMove.h"

#include <cstdio>
#include <string>

#include "flow/MoveAdvisor.h"
#include "platform/headless/Replay.h"

namespace sawdust {

bool ParseNextLimit(const std::string& text, uint64_t& states, std::string& why) {
    // Ten digits cannot overflow stoull, and the digit test refuses the sign or leading space that
    // stoull would accept. 9999999999 passes here and fails the range check below.
    const bool digits = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    const uint64_t value = digits ? std::stoull(text) : 0;
    if (!digits || value < 1 || value > kMostNextLimit) {
        why = "\"" + text + "\" is not a count of states from 1 to " + std::to_string(kMostNextLimit);
        return false;
    }
    states = value;
    return true;
}

int PrintNextMove(GameReplay& replay, const NextOptions& options) {
    MoveAdvisor* advisor = MoveAdvisor::Instance();
    if (advisor && options.maxStates > 0) advisor->SetLimits(options.maxStates);
    const std::optional<MoveAdvice> advice = advisor ? advisor->AnswerNow() : std::nullopt;
    if (!advice) {
        std::fprintf(stderr, "sawdust: --next: the level is not at rest, so there is no position to ask about\n");
        return 1;
    }
    std::string line = replay.ResultJson();
    // The fields go in before the closing brace: {"won":false} with "a":1 becomes
    // {"won":false,"a":1}.
    line.insert(line.size() - 1, "," + MoveAdviceJson(*advice));
    std::printf("%s\n", line.c_str());
    if (advice->kind == MoveAdvice::Kind::TooDeep) {
        std::fprintf(stderr, "sawdust: --next: this one is too deep: the search reached its limits of %llu states "
                             "or %llu MiB\n",
                     static_cast<unsigned long long>(advisor->MaxStates()),
                     static_cast<unsigned long long>(advisor->MaxMemoryMib()));
        return 3;
    }
    return 0;
}

} // namespace sawdust
