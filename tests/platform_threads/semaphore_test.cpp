#include "platform/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/system_thread.h"

// Units posted before anyone waits are kept: three Waits take them without
// sleeping (one that slept would hang here), and a fourth sleeps, as
// Post(0) added nothing, until another unit is posted.
TEST(SemaphoreTest, UnitsPostedAheadAreTakenWithoutSleeping) {
    Semaphore semaphore;
    ASSERT_TRUE(semaphore.IsValid());
    semaphore.Post(3);
    semaphore.Post(0);
    for (int i = 0; i < 3; ++i) semaphore.Wait();
    std::atomic<bool> fourthTaken{false};
    std::thread fourth([&] {
        semaphore.Wait();
        fourthTaken.store(true);
    });
    SleepMilliseconds(30);
    EXPECT_FALSE(fourthTaken.load());
    semaphore.Post();
    fourth.join();
    EXPECT_TRUE(fourthTaken.load());
}

TEST(SemaphoreTest, AWaiterSleepsUntilAUnitIsPosted) {
    Semaphore semaphore;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        semaphore.Wait();
        woke.store(true);
    });
    SleepMilliseconds(30);
    EXPECT_FALSE(woke.load());
    semaphore.Post();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

// One Post of n units wakes n sleepers, no more: the last of the waiters
// sleeps on until a unit of its own is posted.
TEST(SemaphoreTest, OnePostOfManyUnitsWakesAsManySleepers) {
    Semaphore semaphore;
    Semaphore asleep;
    Semaphore awake;
    std::atomic<int> woken{0};
    const int kWaiters = 5;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            asleep.Post();
            semaphore.Wait();
            woken.fetch_add(1);
            awake.Post();
        });
    }
    for (int i = 0; i < kWaiters; ++i) asleep.Wait();
    semaphore.Post(kWaiters - 1);
    for (int i = 0; i < kWaiters - 1; ++i) awake.Wait();
    SleepMilliseconds(30);
    EXPECT_EQ(woken.load(), kWaiters - 1);
    semaphore.Post();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(woken.load(), kWaiters);
}

// Producers and consumers racing on one semaphore: every unit is taken
// exactly once, none is lost between the count and the system object.
TEST(SemaphoreTest, EveryUnitIsTakenOnceUnderContention) {
    Semaphore units;
    std::atomic<int> taken{0};
    const int kConsumers = 4;
    const int kProducers = 3;
    const int kPerProducer = 20000;
    std::vector<std::thread> threads;
    for (int i = 0; i < kConsumers; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < kProducers * kPerProducer / kConsumers; ++n) {
                units.Wait();
                taken.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < kProducers; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < kPerProducer; ++n) units.Post((n % 7) == 0 ? 2 : 1);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Units beyond what the consumers took are still there to take.
    const int posted = kProducers * (kPerProducer + (kPerProducer + 6) / 7);
    EXPECT_EQ(taken.load(), kProducers * kPerProducer);
    for (int n = taken.load(); n < posted; ++n) units.Wait();
}
