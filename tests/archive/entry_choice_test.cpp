// ExtractAll on chosen entries only: the others are not written, a per-file
// archive never reads their blocks and a solid archive stops decoding after
// the last chosen entry; with or without codec workers and a key.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "archive/archive_format.h"
#include "archive_test_support.h"
#include "platform/paths.h"

static const uint64_t kSomeTime = 130000000000000000ull;

// Flips one byte of a file.
static void DamageByte(const std::string& path, uint64_t position) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open()) << path;
    file.seekg(static_cast<std::streamoff>(position));
    const char byte = static_cast<char>(file.get());
    file.seekp(static_cast<std::streamoff>(position));
    file.put(static_cast<char>(byte ^ 0x5A));
}

// (level, codec workers, password)
class EntryChoice : public ::testing::TestWithParam<std::tuple<int, uint32_t, bool>> {
protected:
    void SetUp() override {
        level = std::get<0>(GetParam());
        workers = std::get<1>(GetParam());
        key = std::get<2>(GetParam()) ? "choice" : "";
        // Directory order: the names without extension first, then by
        // extension: big, a.c, z.txt.
        MakeFile(scratch.At("d\\a.c"), MakeData(DataKind::kMixed, 3000, 1), kSomeTime);
        MakeFile(scratch.At("d\\big"), MakeData(DataKind::kMixed, 3 * 1048576, 2), kSomeTime);
        MakeFile(scratch.At("d\\z.txt"), MakeData(DataKind::kMixed, 5000, 3), kSomeTime);
        EngineOptions writerOptions = PackOptions(archive(), {scratch.At("d")}, level);
        SetEngineKeyText(writerOptions, key.empty() ? kCryptoNone : kCryptoPassword, key);
        ASSERT_TRUE(BuildArchiveWith(writerOptions));
    }
    std::string archive() const { return scratch.At("c.zrk"); }
    void OpenReader(ArchiveEngine& reader) {
        EngineOptions readerOptions = UnpackOptions(archive(), scratch.At("out"));
        readerOptions.workerCount = workers;
        readerOptions.encryptHeader = key.empty() ? 0 : 1;
        readerOptions.key = key;
        ASSERT_TRUE(ReadyEngine(reader, readerOptions, log));
        ASSERT_TRUE(reader.Open());
        ASSERT_EQ(reader.Results().entryNames, (std::vector<std::string>{"d\\big", "d\\a.c", "d\\z.txt"}));
    }
    int level = 1;
    uint32_t workers = 1;
    std::string key;
    ScratchFolder scratch;
    EventLog log;
};

TEST_P(EntryChoice, OnlyTheChosenEntriesAreWritten) {
    ArchiveEngine reader;
    OpenReader(reader);
    reader.ChooseEntries({false, true, true});
    ASSERT_TRUE(reader.ExtractAll());
    EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
    EXPECT_EQ(ReadWholeFile(scratch.At("out\\d\\a.c")), MakeData(DataKind::kMixed, 3000, 1));
    EXPECT_EQ(ReadWholeFile(scratch.At("out\\d\\z.txt")), MakeData(DataKind::kMixed, 5000, 3));
    EXPECT_FALSE(PathExists(scratch.At("out\\d\\big")));
}

// Damage data that no chosen entry needs: per-file, the middle of big while
// the small files are chosen; solid, the last block (the two small files)
// while big, the first entry, is chosen. The chosen files come back clean.
TEST_P(EntryChoice, DataThatIsNotNeededIsNotRead) {
    uint64_t headerOffset = 0;
    {
        ArchiveEngine reader;
        OpenReader(reader);
        const Bytes bytes = ReadWholeFile(archive());
        ASSERT_GE(bytes.size(), kLeadRecordSize);
        headerOffset = ReadLeadRecord(bytes.data()).headerOffset;
    }
    if (level == 2) {
        // Big fills the first three blocks exactly; the fourth holds the
        // small files.
        DamageByte(archive(), headerOffset - 20);
        ArchiveEngine reader;
        OpenReader(reader);
        EngineOptions readerOptions = reader.Options();
        readerOptions.verifyOnly = true;
        reader.ChooseEntries({true, false, false});
        reader.SetOptions(readerOptions);
        ASSERT_TRUE(reader.ExtractAll());
        EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
        // Everything decoded belongs to big: no block past it was decoded.
        EXPECT_EQ(reader.ProgressDone(), 3u * 1048576u);
        EXPECT_EQ(reader.ProgressTotal(), 3u * 1048576u);
        return;
    }
    ArchiveEngine probe;
    OpenReader(probe);
    const uint64_t middleOfBig = kLeadRecordSize + probe.Results().entries[0].storedSize / 2;
    probe.Close();  // Windows lets nobody write to a file that is open for reading
    DamageByte(archive(), middleOfBig);
    ArchiveEngine reader;
    OpenReader(reader);
    reader.ChooseEntries({false, true, true});
    ASSERT_TRUE(reader.ExtractAll());
    EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
    EXPECT_FALSE(log.Saw(kEventArchiveReadFailed));
    EXPECT_EQ(ReadWholeFile(scratch.At("out\\d\\z.txt")), MakeData(DataKind::kMixed, 5000, 3));
    // The same damage is met when big is chosen.
    ArchiveEngine all;
    OpenReader(all);
    EngineOptions allOptions = all.Options();
    allOptions.verifyOnly = true;
    all.SetOptions(allOptions);
    all.ExtractAll();
    EXPECT_TRUE(log.Saw(kEventFileCrcMismatch) || log.Saw(kEventArchiveReadFailed));
}

INSTANTIATE_TEST_SUITE_P(LevelsWorkersKeys, EntryChoice,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(1u, 4u),
                                            ::testing::Bool()));
