// The daily wins as stored: read back whole, damaged entries lost alone, and the streak.
#include <gtest/gtest.h>

#include <string>

#include "progress/DailyRecord.h"

TEST(DailyRecord, ReadsWhatItWritesAndSkipsOnlyWhatIsDamaged) {
    struct Case {
        const char* stored;
        const char* read; // as written back
        int skipped;
    } cases[] = {
        {"", "", 0},
        {"20823", "20823", 0},
        {"20821,20823,20822", "20823,20822,20821", 0},
        {"20823,20823", "20823", 0},
        {"20823,x,,20821", "20823,20821", 2},
        {"-5,20823", "20823", 1},
        {"99999999999999999999,20823", "20823", 1},
        {"20823,", "20823", 0},
    };
    for (const Case& c : cases) {
        int skipped = -1;
        EXPECT_EQ(DailyRecord::Parse(c.stored, &skipped).Format(), c.read) << c.stored;
        EXPECT_EQ(skipped, c.skipped) << c.stored;
    }
}

TEST(DailyRecord, KeepsTheNewestDaysAndCountsTheStreak) {
    DailyRecord record;
    const int64_t today = 20823;
    EXPECT_EQ(record.Streak(today), 0);
    for (int64_t d : {today - 1, today - 2, today - 3, today - 5}) EXPECT_TRUE(record.MarkWon(d));
    EXPECT_FALSE(record.MarkWon(today - 2)) << "a day is won once";
    // Today not yet played: yesterday's run still counts.
    EXPECT_EQ(record.Streak(today), 3);
    EXPECT_TRUE(record.MarkWon(today));
    EXPECT_EQ(record.Streak(today), 4);
    // A missed day breaks it; playing it later mends it.
    EXPECT_EQ(record.Streak(today + 2), 0);
    EXPECT_TRUE(record.MarkWon(today - 4));
    EXPECT_EQ(record.Streak(today), 6);
    EXPECT_TRUE(record.Won(today - 4));
    EXPECT_FALSE(record.Won(today - 6));

    DailyRecord many;
    for (int64_t d = 0; d < static_cast<int64_t>(DailyRecord::kKeptDays) + 10; ++d) many.MarkWon(1000 + d);
    EXPECT_EQ(many.Count(), DailyRecord::kKeptDays);
    EXPECT_FALSE(many.Won(1000)) << "the oldest go first";
    EXPECT_EQ(DailyRecord::Parse(many.Format()).Format(), many.Format());
}
