#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/lock.h"
#include "platform/system_thread.h"

// A second Enter on the holding thread does not block (it would hang here),
// and leaving it keeps the first hold: another thread gets the lock only
// when the holder has left as often as it entered.
TEST(LockTest, ReentrantForItsHolder) {
    Lock lock;
    std::atomic<bool> otherHolds{false};
    std::thread other;
    {
        LockGuard outer(lock);
        { LockGuard inner(lock); }
        other = std::thread([&] {
            LockGuard guard(lock);
            otherHolds.store(true);
        });
        SleepMilliseconds(30);
        EXPECT_FALSE(otherHolds.load());
    }
    other.join();
    EXPECT_TRUE(otherHolds.load());
}

TEST(LockTest, GuardsACounterAcrossThreads) {
    Lock lock;
    long counter = 0;
    const int kThreads = 4;
    const int kIncrements = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                LockGuard guard(lock);
                long seen = counter;
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, long(kThreads) * kIncrements);
}

TEST(LockTest, GuardLeavesOnScopeExit) {
    Lock lock;
    { LockGuard guard(lock); }
    bool taken = false;
    std::thread other([&] {
        LockGuard guard(lock);  // would block forever if the guard had not left
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
}
