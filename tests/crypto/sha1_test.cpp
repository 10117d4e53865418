/*
 * Checks Sha1 against fixed digests, mostly through HashOf, which runs one message through Update,
 * Finish and HexDigest in the order the class is driven. Alphabet supplies messages of any length
 * without stored data. The later tests drive a Sha1 object directly, to vary how the input is
 * split and to reuse the object after Reset.
 */
#include "crypto/sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string HashOf(const std::string& message) {
    Sha1 hash;
    hash.Update(message.data(), message.size());
    hash.Finish();
    return hash.HexDigest();
}

// 'a' to 'z' repeated, cut to length.
std::string Alphabet(size_t length) {
    std::string text(length, ' ');
    // The letters wrap every 26 bytes, so index 25 gives 'z' and index 26 gives 'a' again. Since
    // 26 does not divide 64, neighbouring 64-byte blocks differ.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST(Sha1Test, PublishedVectors) {
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", HashOf("abc"));
    // This message has 56 bytes, so its padding spills into a second block; the million bytes
    // below are exactly 15625 blocks, so their padding fills a block of its own.
    EXPECT_EQ("84983e441c3bd26ebaae4aa1f95129e5e54670f1",
              HashOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", HashOf(std::string(1000000, 'a')));
}

// Lengths around the padding boundary: 55 bytes still fit the length in the
// same block, 56 to 63 need a second block, 64 and 65 cross a full block.
TEST(Sha1Test, MessagesAroundTheBlockBoundary) {
    struct Case {
        size_t length;
        const char* expected;  // computed with sha1sum
    };
    const Case cases[] = {
        {0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {55, "a617d006d1ca12671785098a19a87fe58443bde9"},
        {56, "4ad5bb7ae3c4024768d364b77c52128ea3cffebe"},
        {63, "fc8a5ab77259625085ead3ec96515b3b8d933fad"},
        {64, "93249d4c2f8903ebf41ac358473148ae6ddd7042"},
        {65, "cf2a63cc308225cf07b498d2309a01dd0df52f67"},
        {1000, "0c1e754ad8a0130e18bf2d3b0a57e29ad95e75cd"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, HashOf(Alphabet(c.length))) << c.length << " bytes";
}

TEST(Sha1Test, UnevenFeedingEqualsOneCall) {
    const std::string message = Alphabet(1000);
    const size_t pieceSizes[] = {1, 2, 3, 5, 63, 64, 65, 127};
    for (size_t step : pieceSizes) {
        Sha1 hash;
        // The minimum keeps the last piece inside the message: with step 127, seven pieces cover
        // 889 bytes and the eighth takes the remaining 111.
        for (size_t done = 0; done < message.size(); done += step)
            hash.Update(message.data() + done, std::min(step, message.size() - done));
        // An empty update after the last piece must leave the digest unchanged.
        hash.Update(message.data(), 0);
        hash.Finish();
        EXPECT_EQ("0c1e754ad8a0130e18bf2d3b0a57e29ad95e75cd", hash.HexDigest()) << "pieces of " << step;
    }
}

TEST(Sha1Test, ResetStartsANewMessage) {
    Sha1 hash;
    hash.Update("something else", 14);
    hash.Finish();
    // Without Reset, the state and byte count of the first message would carry over into the
    // digest of "abc".
    hash.Reset();
    hash.Update("abc", 3);
    hash.Finish();
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", hash.HexDigest());
}

TEST(Sha1Test, DigestIsFortyLowerCaseHexCharacters) {
    const std::string digest = HashOf(Alphabet(200));
    ASSERT_EQ(40u, digest.size());
    for (char c : digest) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << digest;
}

}  // namespace
