#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "board/LevelData.h"
#include "platform/headless/Replay.h"
#include "support/PlayChecks.h"
#include "platform/store/LevelFiles.h"

namespace {

// Commands per shipped level; SAWDUST_SOAK_COMMANDS raises it for a long run, and
// SAWDUST_SOAK_SEED picks another sequence.
uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

// Random commands, a fifth of them undos and now and then a run of undos; each round starts
// with part of the stored solution, so play also reaches the boards near a win.
void Soak(const LevelConfig& level, uint64_t commands, std::mt19937_64& random) {
    uint64_t sent = 0;
    while (sent < commands) {
        sawdust::GameReplay game(level);
        playcheck::Player player(game, level.LevelData);
        std::string played;
        const size_t prefix = level.Solution.empty() ? 0 : random() % level.Solution.size();
        std::string script = level.Solution.substr(0, prefix);
        while (sent < commands && !game.Won()) {
            if (script.empty()) {
                const uint64_t roll = random() % 20;
                script = roll < 16 ? std::string(1, "UDLR"[roll % 4]) : roll < 19 ? "Z" : std::string(1 + random() % 6, 'Z');
            }
            const char command = script.front();
            script.erase(0, 1);
            played += command;
            ++sent;
            const std::string problem = player.Play(command);
            ASSERT_EQ(problem, "") << level.source << " after " << played;
        }
    }
}

TEST(Soak, RandomPlayWithUndosKeepsEveryShippedLevelSound) {
    const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    ASSERT_EQ(lists.error, "");
    ASSERT_FALSE(lists.normal.empty());
    const uint64_t perLevel = EnvNumber("SAWDUST_SOAK_COMMANDS", 60);
    std::mt19937_64 random(EnvNumber("SAWDUST_SOAK_SEED", 20240611));
    for (const auto* list : {&lists.normal, &lists.hard}) {
        for (const LevelConfig& level : *list) {
            Soak(level, perLevel, random);
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
