/*
 * Checks the status and the key text that ReadKeyFile gives for real files in a scratch folder.
 * MakeKeyFile writes known bytes to disk, and Sha1Hex hashes the same bytes in memory with a
 * single update, so a difference points at how the file was read.
 */
#include "crypto/key_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/sha1.h"
#include "file_contents.h"
#include "scratch_folder.h"

namespace {

class KeyFileTest : public ::testing::Test {
protected:
    std::string MakeKeyFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = scratch.At(name);
        // A failed write is reported but does not stop the test; the path is returned all the
        // same.
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    ScratchFolder scratch;

    // More than two 64 KiB pieces and a partial one.
    static std::vector<uint8_t> Contents() {
        std::vector<uint8_t> bytes(2 * 65536 + 1234);
        // The first term alone repeats every 256 bytes. The second adds one per 512 bytes, so
        // equal positions in the first two 64 KiB pieces differ by 128, and swapping those pieces
        // would change the digest.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
        return bytes;
    }

    static std::string Sha1Hex(const std::vector<uint8_t>& bytes) {
        Sha1 hash;
        hash.Update(bytes.data(), bytes.size());
        hash.Finish();
        return hash.HexDigest();
    }
};

TEST_F(KeyFileTest, KeyTextIsTheHexDigestOfTheWholeFile) {
    const std::vector<uint8_t> bytes = Contents();
    std::string keyText;
    ASSERT_EQ(kKeyFileRead, ReadKeyFile(MakeKeyFile("whole", bytes), &keyText));
    EXPECT_EQ(40u, keyText.size());
    EXPECT_EQ(Sha1Hex(bytes), keyText);
}

TEST_F(KeyFileTest, OneChangedByteChangesTheKeyText) {
    std::vector<uint8_t> bytes = Contents();
    std::string before, after;
    ASSERT_EQ(kKeyFileRead, ReadKeyFile(MakeKeyFile("before", bytes), &before));
    // A reader that stopped after the full pieces would miss this byte and give the same key text
    // twice.
    bytes[bytes.size() - 1] ^= 0x01;  // in the last, partial piece
    ASSERT_EQ(kKeyFileRead, ReadKeyFile(MakeKeyFile("after", bytes), &after));
    EXPECT_NE(before, after);
}

TEST_F(KeyFileTest, EmptyFileIsToldApartAndGivesTheDigestOfNothing) {
    std::string keyText;
    // Empty is a status of its own, yet the key text is still filled in.
    ASSERT_EQ(kKeyFileEmpty, ReadKeyFile(MakeKeyFile("empty", {}), &keyText));
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", keyText);
}

TEST_F(KeyFileTest, MissingOrUnreadableFileFailsAndLeavesTheKeyText) {
    // A preset value tells an untouched output from one that was cleared.
    std::string keyText = "unchanged";
    EXPECT_EQ(kKeyFileUnreadable, ReadKeyFile(scratch.At("does_not_exist"), &keyText));
    EXPECT_EQ("unchanged", keyText);
    // A folder opens on some systems but never reads to its end.
    EXPECT_EQ(kKeyFileUnreadable, ReadKeyFile(scratch.Path(), &keyText));
    EXPECT_EQ("unchanged", keyText);
}

}  // namespace
