// The stub's reading of the marker block's option entries and its progress
// bar arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stub/stub_options.h"
#include "stub/stub_progress.h"

// A marker block as the archiver writes it: tag, length, count, entries and
// four bytes where the CRC goes (the option reader does not check it).
static std::vector<uint8_t> MarkerBlock(const std::vector<std::pair<uint16_t, std::string>>& entries) {
    // The eight zeros keep the places of the length and the count, which are filled in once the
    // entries are in and the size is known.
    std::vector<uint8_t> block = {'Z', 'R', 'K', 'S', 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& entry : entries) {
        // Id and text length are 16 bits each, low byte first: id 0x0031 becomes 31 00. A text may
        // have 65535 bytes at most; 65536 would be written as length 0.
        block.push_back(entry.first & 0xFF);
        block.push_back(entry.first >> 8);
        block.push_back(entry.second.size() & 0xFF);
        block.push_back(entry.second.size() >> 8);
        block.insert(block.end(), entry.second.begin(), entry.second.end());
    }
    block.insert(block.end(), 4, 0xEE);
    // The length covers the whole block, tag and last four bytes included: one entry "Title" gives
    // 12 + 4 + 5 + 4 = 25.
    const uint32_t length = static_cast<uint32_t>(block.size());
    const uint32_t count = static_cast<uint32_t>(entries.size());
    for (int i = 0; i < 4; ++i) {
        block[4 + i] = static_cast<uint8_t>(length >> (8 * i));
        block[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
    return block;
}

// Hands back the options even when the reader refuses the block, so that a test can see what was
// set before the fault. The size passed is that of the vector, whatever length the block itself
// states.
static StubOptions Read(const std::vector<uint8_t>& block, bool* ok = nullptr) {
    StubOptions options;
    const bool result = ReadStubOptions(block.data(), static_cast<uint32_t>(block.size()), &options);
    if (ok) *ok = result;
    return options;
}

// With no entries the block is 16 bytes long, the 12 of its head and the 4 of the CRC field.
TEST(StubOptions, NoEntriesKeepEveryDefault) {
    bool ok = false;
    const StubOptions options = Read(MarkerBlock({}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(options.hideWindow);
    EXPECT_EQ(options.windowTitle, "ZRK SelfExtractor");
    EXPECT_EQ(options.pickerCaption, "");
    EXPECT_EQ(options.pickerPrompt, "");
    EXPECT_FALSE(options.openFile);
    EXPECT_FALSE(options.runCommand);
    EXPECT_FALSE(options.temporaryExtraction);
}

TEST(StubOptions, EveryEntrySetsItsOption) {
    // Shift-JIS bytes pass through untouched, 0x5C second bytes included.
    const std::string title = "\x95\x5C\x8E\xA6 setup";
    const StubOptions options = Read(MarkerBlock({{0x0001, ""},
                                                  {0x0002, title},
                                                  {0x0011, "Pick a folder"},
                                                  {0x0012, "Where to?"},
                                                  {0x0021, "readme.txt"},
                                                  {0x0031, "setup.exe /quiet"},
                                                  {0x0041, ""}}));
    EXPECT_TRUE(options.hideWindow);
    EXPECT_EQ(options.windowTitle, title);
    EXPECT_EQ(options.pickerCaption, "Pick a folder");
    EXPECT_EQ(options.pickerPrompt, "Where to?");
    EXPECT_TRUE(options.openFile);
    EXPECT_EQ(options.openFilePath, "readme.txt");
    EXPECT_TRUE(options.runCommand);
    EXPECT_EQ(options.commandLine, "setup.exe /quiet");
    EXPECT_TRUE(options.temporaryExtraction);
}

// An empty title must not replace the default one, while openFile and runCommand follow from the
// entry being there, not from its text.
TEST(StubOptions, EmptyTextsKeepTheDefaultsButStillSetTheFlags) {
    const StubOptions options =
        Read(MarkerBlock({{0x0002, ""}, {0x0011, ""}, {0x0021, ""}, {0x0031, ""}}));
    EXPECT_EQ(options.windowTitle, "ZRK SelfExtractor");
    EXPECT_EQ(options.pickerCaption, "");
    EXPECT_TRUE(options.openFile);
    EXPECT_TRUE(options.runCommand);
    EXPECT_EQ(options.commandLine, "");
}

// The reader has to step over an unknown entry by its text length; otherwise it would take
// "ignored text" for the next entry head and miss the title.
TEST(StubOptions, UnknownIdsAreSkippedWithTheirText) {
    const StubOptions options = Read(MarkerBlock({{0x0099, "ignored text"}, {0x0002, "Title"}, {0x0003, ""}}));
    EXPECT_EQ(options.windowTitle, "Title");
    EXPECT_FALSE(options.hideWindow);
}

// 65535 is the largest value the 16-bit length field can hold, and it would turn negative if read
// as signed.
TEST(StubOptions, TextsUpToTheLongestLengthAreReadWhole) {
    const std::string command(65535, 'c');
    const StubOptions options = Read(MarkerBlock({{0x0031, command}}));
    EXPECT_EQ(options.commandLine, command);
}

// Entries that claim more than the block holds are never read past its end
// (the CRC field included).
TEST(StubOptions, EntriesBeyondTheBlockAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> textTooLong = MarkerBlock({{0x0002, "Title"}});
    // Offset 14 is the low byte of the first text length, after the 12-byte head and the 2-byte
    // id. The text starts at 16, so 9 bytes end at 25, exactly the end of the block: only a limit
    // at the CRC field, at 21, refuses this case.
    textTooLong[14] = 9;  // text length 9, 5 bytes there
    std::vector<uint8_t> countTooHigh = MarkerBlock({{0x0002, "Title"}});
    // The low byte of the count. After the one real entry only the four 0xEE bytes are left, which
    // must not pass for a second entry head.
    countTooHigh[8] = 2;
    std::vector<uint8_t> headCut = MarkerBlock({});
    // Here the 4 bytes of an entry head would fit the CRC field exactly, at offsets 12 to 15.
    headCut[8] = 1;
    const std::vector<Case> cases = {
        {"text longer than the block", textTooLong},
        {"more entries than the block holds", countTooHigh},
        {"an entry head in the CRC field", headCut},
        {"a block shorter than its fixed part", std::vector<uint8_t>(15, 0)},
    };
    for (const Case& c : cases) {
        bool ok = true;
        Read(c.block, &ok);
        EXPECT_FALSE(ok) << c.what;
    }
    bool ok = true;
    EXPECT_EQ(Read(countTooHigh, &ok).windowTitle, "Title") << "entries before the fault are kept";
}

// The full bar is 320 columns. 999 of 1000 gives 319.68, cut to 319; 1 of 1000 gives 0.32, raised
// to 1.
TEST(StubProgress, WidthIsDoneOverTotalCutAndClamped) {
    struct Case {
        uint64_t done, total;
        int width;
    };
    // In the last two rows done * 320 does not fit 64 bits. The last one also needs exact
    // integers: as doubles both counts round to 2^64, which would give 320.
    const Case cases[] = {
        {0, 0, 0},          {5, 0, 0},            // unknown total: nothing drawn
        {0, 100, 1},        {1, 1000, 1},         // at least one column
        {50, 100, 160},     {999, 1000, 319},     // cut towards zero
        {100, 100, 320},    {250, 100, 320},      // done past total (end of a build)
        {1ull << 40, 1ull << 41, 160},
        {1ull << 62, 1ull << 63, 160},            // no overflow on huge counts
        {UINT64_MAX - 1, UINT64_MAX, 319},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StubProgressWidth(c.done, c.total), c.width) << c.done << " of " << c.total;
    }
}
