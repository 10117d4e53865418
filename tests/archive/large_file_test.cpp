// A file over 4 GiB (sparse on disk) is packed and unpacked: sizes and
// offsets past 32 bits survive the format and the engine.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_test_support.h"
#include "crypto/crc32.h"
#include "platform/file_stream.h"
#include "platform/paths.h"

// The total is 4296028217 bytes. Cut to 32 bits it would read 1060921, so a lost high half shows
// in the size checks below. The odd 12345 leaves a short last read in FileCrc.
static const uint64_t kLargeSize = (4ull << 30) + 1048576 + 12345;

// CRC of a file, streamed.
static uint32_t FileCrc(const std::string& path, uint64_t* size) {
    // On a failed open the result is 0 and *size stays as the caller set it, so callers start it
    // at 0 and compare the size as well as the CRC.
    FileStream file;
    if (!file.OpenRead(path)) return 0;
    Bytes buffer(1 << 20);
    Crc32 crc;
    uint32_t value = 0;
    *size = 0;
    for (;;) {
        const uint32_t n = file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (n == 0) break;
        value = crc.Update(buffer.data(), n, value);
        *size += n;
    }
    return value;
}

TEST(LargeFile, OverFourGibibytesRoundTrips) {
    ScratchFolder scratch;
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(scratch.Path(), error);
    if (error || space.available < 10ull * 1000 * 1000 * 1000) {
        GTEST_SKIP() << "needs 10 GB of free disk for the unpacked copy";
    }
    CreateDirectoryChain(scratch.At("src"));
    const std::string source = scratch.At("src\\large.bin");
    {
        // Mostly a hole; a few real bytes at the start, across 4 GiB and at the end.
        FileStream file;
        ASSERT_TRUE(file.Open(source, ModeCreate));
        const Bytes marks = MakeData(DataKind::kMixed, 4096, 7);
        for (uint64_t at : {uint64_t(0), uint64_t((4ull << 30) - 2048), uint64_t(kLargeSize - marks.size())}) {
            ASSERT_TRUE(file.Seek(at));
            ASSERT_EQ(file.Write(marks.data(), static_cast<uint32_t>(marks.size())), marks.size());
        }
        file.Close();
    }
    uint64_t sourceSize = 0;
    const uint32_t sourceCrc = FileCrc(source, &sourceSize);
    ASSERT_EQ(sourceSize, kLargeSize);

    ASSERT_TRUE(BuildArchiveWith(PackOptions(scratch.At("large.zrk"), {source})));
    std::filesystem::remove(source, error);  // room for the unpacked copy

    ArchiveEngine reader;
    ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(scratch.At("large.zrk"), scratch.At("out"))));
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Results().entries.size(), 1u);
    EXPECT_EQ(reader.Results().entries[0].unpackedSize, kLargeSize);
    EXPECT_EQ(reader.Facts().totalUnpacked, kLargeSize);
    ASSERT_TRUE(reader.ExtractAll());
    uint64_t outputSize = 0;
    EXPECT_EQ(FileCrc(scratch.At("out\\large.bin"), &outputSize), sourceCrc);
    EXPECT_EQ(outputSize, kLargeSize);
}
