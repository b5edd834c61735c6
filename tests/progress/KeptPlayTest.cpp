// The text a level left mid-play is kept as: written and read back whole, command by command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/KeptPlay.h"

namespace {

TEST(KeptPlay, WhatIsWrittenReadsBackCommandByCommand) {
    KeptPlay play;
    play.hard = true;
    play.level = 12;
    const std::vector<KeptPlay::Command> sent = {{'R', -1}, {'U', 66667}, {'Z', 0}, {'Y', -1}, {'L', KeptPlay::kMaxWaitMicros}};
    for (const KeptPlay::Command& c : sent) KeptPlay::Append(play.commands, c.letter, c.waitMicros);
    std::string text;
    play.Format(text);
    // A wait of -1 writes the letter alone while a wait of 0 writes a digit, so R and Z0 stay
    // distinct. H12 is hard level 12, and the last command shows the longest wait, 60000000,
    // written in full.
    EXPECT_EQ(text, "H12:RU66667Z0YL60000000");

    const std::optional<KeptPlay> read = KeptPlay::Parse(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->hard);
    EXPECT_EQ(read->level, 12);
    size_t at = 0;
    KeptPlay::Command c;
    for (const KeptPlay::Command& want : sent) {
        ASSERT_TRUE(KeptPlay::Next(read->commands, at, c));
        EXPECT_EQ(c.letter, want.letter);
        EXPECT_EQ(c.waitMicros, want.waitMicros);
    }
    EXPECT_FALSE(KeptPlay::Next(read->commands, at, c));
}

TEST(KeptPlay, TooManyCommandsReadAsNone) {
    // A bare R is one whole command, so the string's length is the command count. One R past
    // kMaxCommands makes Parse refuse the whole text instead of cutting it.
    const std::string most(KeptPlay::kMaxCommands, 'R');
    EXPECT_TRUE(KeptPlay::Parse("N0:" + most).has_value());
    EXPECT_FALSE(KeptPlay::Parse("N0:" + most + "R").has_value());
}

} // namespace
