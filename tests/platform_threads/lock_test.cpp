#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/lock.h"

TEST(LockTest, ReentrantForItsHolder) {
    Lock lock;
    LockGuard outer(lock);
    LockGuard inner(lock);  // a second Enter on the same thread must not block
    SUCCEED();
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
