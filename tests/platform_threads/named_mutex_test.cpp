/*
 * Takes NamedMutex through create, close and create again; the cases where a name is refused while
 * another object holds it, and where a null name is accepted, are built for Windows only.
 */
#include <gtest/gtest.h>

#include "platform/named_mutex.h"

TEST(NamedMutexTest, FirstCreatorSucceedsAndCloses) {
    NamedMutex mutex;
    EXPECT_TRUE(mutex.Create("ZirkonpackTestMutexFirst"));
    EXPECT_TRUE(mutex.IsOpen());
    mutex.Close();
    EXPECT_FALSE(mutex.IsOpen());
}

#ifdef _WIN32
TEST(NamedMutexTest, SecondCreatorOfTheSameNameFails) {
    NamedMutex first;
    NamedMutex second;
    ASSERT_TRUE(first.Create("ZirkonpackTestMutexTwice"));
    EXPECT_FALSE(second.Create("ZirkonpackTestMutexTwice"));
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    // Once the first holder is gone the name is free again.
    EXPECT_TRUE(second.Create("ZirkonpackTestMutexTwice"));
}

TEST(NamedMutexTest, NullNameCountsAsTheEmptyName) {
    NamedMutex mutex;
    EXPECT_TRUE(mutex.Create(nullptr));
}
#endif
