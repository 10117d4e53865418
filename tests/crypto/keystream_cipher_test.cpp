/*
 * Checks KeystreamCipher against pinned bytes, against a step-by-step model and against itself
 * under different call patterns. Encrypting zero bytes exposes the keystream, so most comparisons
 * are made on that instead of on ciphertext. The cipher keeps its position between calls, so two
 * streams can be compared only after each is started afresh by construction, SetKey, Seed,
 * SeedArray or Reset.
 */
#include "crypto/keystream_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/format_constants.h"
#include "tests/crypto/reference_generator.h"

namespace {

// Advances the caller's cipher: a second call returns the bytes that follow, not the same ones
// again.
std::vector<uint8_t> KeystreamOf(KeystreamCipher& cipher, size_t length) {
    std::vector<uint8_t> bytes(length, 0);
    cipher.Encrypt(bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> KeystreamForKey(const std::string& key, size_t length) {
    KeystreamCipher cipher;
    cipher.SetKey(key);
    return KeystreamOf(cipher, length);
}

// Shares just the seed constant with the library; the key mixing, the generator and the folding
// into bytes are the model's own.
std::vector<uint8_t> ReferenceKeystreamForKey(const std::string& key, size_t length) {
    ReferenceMt reference(ReferenceKeyState(key, kCipherSeed));
    return ReferenceKeystream(reference, length);
}

std::string PatternKey(size_t length) {
    std::string key(length, ' ');
    // 37 and 200 have no common factor, so 200 different values from 0x21 to 0xE8 pass before the
    // pattern repeats. Index 3 gives 0x21 + 111 = 0x90, already above 0x80.
    for (size_t i = 0; i < length; ++i) key[i] = static_cast<char>(0x21 + (i * 37) % 200);  // crosses 0x80
    return key;
}

// The words Seed(kCipherSeed) writes with the given key words XORed in
// cyclically: what SetKey must hand the generator.
std::vector<uint32_t> SeedWordsMixedWith(const std::vector<uint32_t>& keyWords) {
    std::vector<uint32_t> words(624);
    Mt19937::SeedWords(kCipherSeed, words.data());
    // keyWords must not be empty. With three words, state word 3 takes key word 0 again.
    for (size_t i = 0; i < 624; ++i) words[i] ^= keyWords[i % keyWords.size()];
    return words;
}

std::vector<uint8_t> KeystreamForWords(const std::vector<uint32_t>& words, size_t length) {
    KeystreamCipher cipher;
    cipher.SeedArray(words.data(), static_cast<uint32_t>(words.size()));
    return KeystreamOf(cipher, length);
}

TEST(FormatConstantsTest, HaveTheirFixedShapes) {
    EXPECT_EQ(17u, std::strlen(kCheckText));
    EXPECT_EQ(6u, std::strlen(kHeaderSuffix));
    // Accepts printable ASCII without the space. Where char is signed, bytes from 0x80 up are
    // negative and fail the first comparison; where it is unsigned, they fail the second.
    for (const char* text : {static_cast<const char*>(kCheckText), static_cast<const char*>(kHeaderSuffix)})
        for (const char* p = text; *p; ++p) EXPECT_TRUE(*p > 0x20 && *p < 0x7F) << text;
    // An odd seed times the odd multiplier 69069 stays odd, so no word of the seed fill can be
    // zero.
    EXPECT_EQ(1u, kCipherSeed & 1u);
}

// Every archive written so far depends on these bytes: a change to the
// constants or to the keystream algorithm shows up here first.
TEST(KeystreamCipherTest, PinnedKeystreams) {
    KeystreamCipher cipher;
    // No key is set: a new cipher already has a defined stream, the same as for the empty key.
    const std::vector<uint8_t> reset = KeystreamOf(cipher, 12);
    const std::vector<uint8_t> password = KeystreamForKey("password", 12);
    const std::vector<uint8_t> expectedReset = {0x45, 0x65, 0x06, 0xEC, 0x43, 0x69, 0xB3, 0xE2, 0xCA, 0x9A, 0x9F, 0x2D};
    const std::vector<uint8_t> expectedPassword = {0xE0, 0x4F, 0x53, 0xDB, 0x0F, 0x03, 0xF7, 0xFD, 0xEC, 0xDC, 0x46, 0x57};
    EXPECT_EQ(expectedReset, reset);
    EXPECT_EQ(expectedPassword, password);
}

TEST(KeystreamCipherTest, KeysMatchTheStepByStepDerivation) {
    const std::string keys[] = {
        "",
        "a",
        "password",
        std::string("\x7F\x80\xFF\x00\x01", 5),
        "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68",  // Shift-JIS text
        PatternKey(100),
        PatternKey(623),
        PatternKey(624),
        PatternKey(625),
        PatternKey(1500),
    };
    for (const std::string& key : keys) {
        // 7493 bytes take 1874 words of eight outputs each. These 14992 outputs are just over 24
        // passes through the 624-word state, and one byte of the last word is used.
        EXPECT_EQ(ReferenceKeystreamForKey(key, 3 * 2496 + 5), KeystreamForKey(key, 3 * 2496 + 5))
            << "key of " << key.size() << " bytes";
    }
}

TEST(KeystreamCipherTest, KeyBytesFromHexEightyUpAreSignExtended) {
    // 'A' is repeated in all four bytes of its word; 0xC1 keeps itself in the
    // lowest byte with all ones above. (Two-byte keys: with a single byte the
    // key words repeat every second state word, a pattern the fold of output
    // pairs cancels, so every one-byte key gives the empty key's stream.)
    const uint32_t z = 0x7A7A7A7Au;
    // The leading 0 is there because the first key byte goes into key word 1, not 0. A two-byte
    // key therefore gives three words, repeated over the state.
    EXPECT_EQ(KeystreamForWords(SeedWordsMixedWith({0u, z, 0x41414141u}), 64), KeystreamForKey("zA", 64));
    EXPECT_EQ(KeystreamForWords(SeedWordsMixedWith({0u, z, 0xFFFFFFC1u}), 64), KeystreamForKey("z\xC1", 64));
    EXPECT_NE(KeystreamForKey("zA", 64), KeystreamForKey("z\xC1", 64));
    // The explicit length keeps the zero byte; as a plain literal this would be the one-byte key
    // "z".
    EXPECT_NE(KeystreamForKey("z\x80", 64), KeystreamForKey(std::string("z\0", 2), 64));
    EXPECT_NE(KeystreamForKey("z\xFF", 64), KeystreamForKey("z\x7F", 64));
}

TEST(KeystreamCipherTest, LongKeysWrapAroundTheState) {
    // The cast through int8_t makes the sign extension independent of whether char is signed on
    // the platform.
    auto word = [](char c) {
        uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
        return v | (v << 8) | (v << 16) | (v << 24);
    };
    for (size_t length : {623u, 624u, 625u}) {
        const std::string key = PatternKey(length);
        std::vector<uint32_t> keyWords(624, 0);
        // Byte i belongs to word i + 1, so 623 bytes fill words 1 to 623 and leave word 0 at zero.
        // The 624th wraps to word 0. The 625th meets word 1, already in use, so the old word is
        // shifted up by eight bits and XORed in instead of being lost.
        for (size_t i = 0; i < 623; ++i) keyWords[i + 1] = word(key[i]);  // K[1..623]
        if (length >= 624) keyWords[0] = word(key[623]);                 // the 624th byte
        if (length >= 625) keyWords[1] = word(key[624]) ^ (word(key[0]) << 8);
        EXPECT_EQ(KeystreamForWords(SeedWordsMixedWith(keyWords), 256), KeystreamForKey(key, 256))
            << length << " bytes";
    }
}

TEST(KeystreamCipherTest, EmptyKeyEqualsReset) {
    KeystreamCipher fresh;
    KeystreamCipher reset;
    // 77 bytes are 19 words and one byte, so Reset has to drop the rest of a part-used word as
    // well as restore the state.
    KeystreamOf(reset, 77);
    reset.Reset();
    const std::vector<uint8_t> expected = KeystreamOf(fresh, 5000);
    EXPECT_EQ(expected, KeystreamOf(reset, 5000));
    EXPECT_EQ(expected, KeystreamForKey("", 5000));
}

TEST(KeystreamCipherTest, SeedAndSeedArrayRestartTheStream) {
    KeystreamCipher cipher;
    cipher.Seed(kCipherSeed);
    KeystreamCipher fresh;
    EXPECT_EQ(KeystreamOf(fresh, 41), KeystreamOf(cipher, 41));
    cipher.SetKey("key");
    KeystreamOf(cipher, 3);  // leaves a part-used word behind
    // Seed mixes in no key, so the model is built from the bare number and not from
    // ReferenceKeyState.
    cipher.Seed(1234u);
    ReferenceMt reference(1234u);
    EXPECT_EQ(ReferenceKeystream(reference, 41), KeystreamOf(cipher, 41));
}

TEST(KeystreamCipherTest, EncryptInPiecesEqualsOneCall) {
    std::mt19937 random(5);
    std::vector<uint8_t> plain(10007);
    for (auto& b : plain) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> whole = plain;
    KeystreamCipher cipher;
    cipher.SetKey("pieces");
    cipher.Encrypt(whole.data(), whole.size());

    // Pieces of 8 end on the four-byte word boundaries; the odd sizes make calls stop inside a
    // word, and the next call must use up its remaining bytes.
    for (size_t piece : {1u, 3u, 7u, 8u, 13u}) {
        std::vector<uint8_t> data = plain;
        // The cipher has moved on by the whole message, so the key is set again to return to the
        // start of the stream.
        cipher.SetKey("pieces");
        for (size_t done = 0; done < data.size(); done += piece)
            cipher.Encrypt(data.data() + done, std::min(piece, data.size() - done));
        EXPECT_EQ(whole, data) << "pieces of " << piece;
    }

    std::vector<uint8_t> data = plain;
    cipher.SetKey("pieces");
    for (size_t done = 0; done < data.size();) {
        size_t piece = std::min<size_t>(random() % 40, data.size() - done);
        cipher.Encrypt(data.data() + done, piece);
        done += piece;
    }
    EXPECT_EQ(whole, data) << "random pieces";

    // A second cipher with the same key undoes the randomly cut encryption with a different cut,
    // at byte 5, inside the second word.
    KeystreamCipher other;
    other.SetKey("pieces");
    other.Decrypt(data.data() + 0, 5);
    other.Decrypt(data.data() + 5, data.size() - 5);
    EXPECT_EQ(plain, data);
}

TEST(KeystreamCipherTest, UnalignedBuffersGiveTheSameBytes) {
    const std::vector<uint8_t> expected = KeystreamForKey("align", 100);
    // Room for the largest offset, 15, the 100 bytes and one more. Offsets start at 1 so that
    // there is also a byte in front; both neighbours must still be zero afterwards.
    std::vector<uint8_t> storage(116);
    for (size_t offset = 1; offset < 16; ++offset) {
        std::fill(storage.begin(), storage.end(), 0);
        KeystreamCipher cipher;
        cipher.SetKey("align");
        cipher.Encrypt(storage.data() + offset, 100);
        EXPECT_EQ(expected, std::vector<uint8_t>(storage.begin() + offset, storage.begin() + offset + 100));
        EXPECT_EQ(0, storage[offset - 1]);
        EXPECT_EQ(0, storage[offset + 100]);
    }
}

}  // namespace
