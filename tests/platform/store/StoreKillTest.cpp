#include "platform/store/SqlitePreferenceStore.h"

#include "StoreTestSupport.h"

#include <signal.h>

#include <chrono>
#include <random>
#include <thread>

using platform::SqlitePreferenceStore;
using namespace storetest;

namespace {

// The writer: counts up through its own store and reports each value once it is saved.
[[noreturn]] void CountForever(const std::string& dir, int ackFd) {
    SqlitePreferenceStore store(dir);
    for (int32_t n = store.GetInt("Counter", -1) + 1;; ++n) {
        store.SetInt("Counter", n);
        if (!store.IsSaved()) _exit(2);
        if (write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
    }
}

std::vector<int32_t> ReadAcks(int fd) {
    std::vector<int32_t> acks;
    int32_t n = 0;
    while (read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acks.push_back(n);
    return acks;
}

// The game can be killed at any moment (task switcher, low memory, power button held): a
// value the store has reported saved must be there at the next start, in a sound file.
TEST(SqlitePreferenceStoreKill, SavedValueSurvivesSigkillAtAnyMoment) {
    constexpr int kRounds = 300;
    TempDir tmp;
    { SqlitePreferenceStore(tmp.Path()).SetInt("Counter", 0); }
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> killAfterUs(2000, 30000);
    int32_t last = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        // No connection is open here: SQLite connections must not cross a fork.
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(fds[0]);
            CountForever(tmp.Path(), fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::vector<int32_t> acks = ReadAcks(fds[0]);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself, status " << status;

        const int32_t acked = acks.empty() ? last : acks.back();
        SqlitePreferenceStore store(tmp.Path());
        last = store.GetInt("Counter", -1);
        ASSERT_GE(last, acked) << "round " << round << ": a saved value was lost";
        ASSERT_LE(last, acked + 1) << "round " << round;
        ASSERT_EQ(QuickCheck(store.FilePath()), "ok") << "round " << round;
    }
    EXPECT_TRUE(AsideFiles(tmp.Path()).empty()) << "a kill made a sound file look damaged";
    EXPECT_GT(last, 10 * kRounds) << "the writers hardly got to write";
}

} // namespace
