// The caption and tray tip texts of a running job.
#include "app/job_status.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

// A total of 0 gives 0 percent instead of a division by zero. 429 of 1000 is 42.9 percent and
// shows as 42, so 100 appears only once done has reached the total.
TEST(JobStatus, PercentCutTowardsZeroAndCapped) {
    EXPECT_EQ(PercentDone(0, 0), 0);
    EXPECT_EQ(PercentDone(5, 0), 0);
    EXPECT_EQ(PercentDone(0, 1000), 0);
    EXPECT_EQ(PercentDone(429, 1000), 42);
    EXPECT_EQ(PercentDone(999, 1000), 99);
    EXPECT_EQ(PercentDone(1000, 1000), 100);
    EXPECT_EQ(PercentDone(1200, 1000), 100);  // the directory at the end of a build
    // Multiplying done by 100 first would wrap here: 100 times 2^62 is a multiple of 2^64 and
    // leaves 0, not 50.
    EXPECT_EQ(PercentDone(1ull << 62, 1ull << 63), 50);
}

TEST(JobStatus, CaptionWhileBusyAndIdle) {
    EXPECT_EQ(MainWindowCaption(true, 42, 100), "42% - Zirkonpack");
    EXPECT_EQ(MainWindowCaption(true, 0, 0), "0% - Zirkonpack");
    EXPECT_EQ(MainWindowCaption(false, 42, 100), "Zirkonpack");
}

// The capacity counts the terminating zero, so 64 allows 63 bytes: "42% " takes 4 and "..." takes
// 3, which leaves 56 for a shortened name. With 55 x the 56th byte would be half a character, so
// it is dropped and the tip has 62 bytes.
TEST(JobStatus, TrayTipNamesTheEntryAndFits) {
    const std::string longName(100, 'n');
    const std::string dbcs = "\x95\x5C\x8E\xA6";  // two double-byte characters, the first ending in 0x5C
    const struct {
        bool running;
        std::string path;
        size_t capacity;
        std::string tip;
    } cases[] = {
        {false, JoinPath("in", "a.txt"), 64, "ZRK"},
        {true, JoinPath("in", "a.txt"), 64, "42% a.txt"},
        {true, "a.txt", 64, "42% a.txt"},
        {true, "", 64, "42% "},
        {true, JoinPath("in", longName), 64, "42% " + std::string(56, 'n') + "..."},
        // A double-byte character that does not fit whole is left out whole.
        {true, JoinPath("in", std::string(55, 'x') + dbcs), 64, "42% " + std::string(55, 'x') + dbcs},
        {true, JoinPath("in", std::string(56, 'x') + dbcs), 64, "42% " + std::string(56, 'x') + "..."},
        {true, JoinPath("in", std::string(55, 'x') + dbcs + "y"), 64, "42% " + std::string(55, 'x') + "..."},
        {true, JoinPath("in", std::string(54, 'x') + dbcs + "yy"), 64,
         "42% " + std::string(54, 'x') + "\x95\x5C" "..."},
        {true, JoinPath("in", "abc"), 7, "42% "},
        {true, JoinPath("in", "abc"), 3, "42"},
        {false, "", 1, ""},
    };
    for (const auto& c : cases) {
        const std::string tip = TrayTipText(c.running, 42, 100, c.path, c.capacity);
        EXPECT_EQ(tip, c.tip) << c.path << " " << c.capacity;
        // Strictly less, because the terminating zero needs the last place.
        EXPECT_LT(tip.size(), c.capacity);
    }
}

// The entry is shared state reached through a function, so the test clears it again and leaves no
// name behind.
TEST(JobStatus, CurrentEntryIsSetAndCleared) {
    TheCurrentEntry().Set("C:\\x\\y.bin");
    EXPECT_EQ(TheCurrentEntry().Get(), "C:\\x\\y.bin");
    TheCurrentEntry().Clear();
    EXPECT_EQ(TheCurrentEntry().Get(), "");
}
