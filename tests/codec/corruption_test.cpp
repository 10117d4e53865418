#include <gtest/gtest.h>

#include "codec/method_word.h"
#include "codec_fixture.h"
#include "platform/vml_exception.h"

namespace {

class CorruptionTest : public CodecTest {
protected:
    // Decodes a container that may be corrupt: a read failure (code 5) or
    // some bytes are both fine; anything else fails the test. Returns
    // whether it was refused; `decoded` gets the length decoded.
    bool DecodeMayFail(const Bytes& container, uint32_t* decoded = nullptr) {
        try {
            const uint32_t n = codec_->DecodeBlock(output_.data(), container.data(), uint32_t(container.size()));
            EXPECT_LE(n, kMaxBlockLength);
            if (decoded != nullptr) *decoded = n;
            return false;
        } catch (const VmlException& e) {
            EXPECT_EQ(e.Code(), uint32_t(kVmlReadFailure));
            EXPECT_EQ(e.Kind(), 0u);
            return true;
        }
    }

    void ExpectRefused(const Bytes& container, const std::string& what) {
        EXPECT_TRUE(DecodeMayFail(container)) << what;
        MemoryBlockSource source(container.data(), container.size());
        try {
            codec_->ReadBlock(output_.data(), source);
            ADD_FAILURE() << what << ": read";
        } catch (const VmlException& e) {
            EXPECT_EQ(e.Code(), uint32_t(kVmlReadFailure)) << what;
        }
    }

    static void SetField(Bytes& container, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) container[offset + i] = uint8_t(value >> (8 * i));
    }
};

TEST_F(CorruptionTest, HeadsThatDoNotAddUp) {
    const Bytes coded = Compress(MakeData(DataKind::kBinary, 30000, 1));
    ASSERT_EQ(TagOf(coded), "ZRB2");
    const uint32_t l = FieldOf(coded, 4), n = FieldOf(coded, 8);
    const uint32_t m = FieldOf(coded, 16), s = FieldOf(coded, 20);
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"L above 1 MiB", 4, kMaxBlockLength + 1},
        {"N of 0", 8, 0},
        {"N above L", 8, l + 1},
        {"primary index equal to N", 12, n},
        {"primary index far out", 12, 0xFFFFFFFFu},
        {"main stream longer than the container", 16, m + 1},
        {"side stream longer than the container", 20, s + 1},
        {"lengths that wrap around 32 bits", 16, 0xFFFFFFFFu - 20},
        {"main stream beyond 1 MiB + 32", 16, kMaxContainerLength},
        {"word with weight 5", 24, 0x00502040u},
        {"word with symbol shift 0", 24, 0x00200040u},
    };
    for (const Case& c : cases) {
        Bytes bad = coded;
        SetField(bad, c.offset, c.value);
        ExpectRefused(bad, c.what);
    }
}

TEST_F(CorruptionTest, StoredBlockLongerThanItsBytes) {
    Bytes stored = Compress(Bytes(5, 1));
    ASSERT_EQ(TagOf(stored), "ZRB0");
    SetField(stored, 4, 6);
    ExpectRefused(stored, "L one more than stored");
    SetField(stored, 4, kMaxBlockLength + 1);
    ExpectRefused(stored, "L above 1 MiB");
}

TEST_F(CorruptionTest, ContainerShorterThanAHead) {
    EXPECT_THROW(codec_->DecodeBlock(output_.data(), reinterpret_cast<const uint8_t*>("ZRB"), 3), VmlException);
    EXPECT_THROW(codec_->DecodeBlock(output_.data(), reinterpret_cast<const uint8_t*>("ZRB1\1\0\0"), 7), VmlException);
    EXPECT_THROW(codec_->DecodeBlock(output_.data(), reinterpret_cast<const uint8_t*>("ZRB2\1\0\0\0\1\0\0\0"), 12),
                 VmlException);
}

std::vector<Bytes> SampleInputs() {
    return {MakeData(DataKind::kText, 20000, 1), MakeData(DataKind::kBinary, 9000, 2),
            MakeData(DataKind::kSmallAlphabet, 3000, 3), Bytes(1000, 0x61),
            MakeData(DataKind::kPeriodic, 4000, 4)};
}

// Every shorter piece of a valid container is refused, by DecodeBlock and
// by ReadBlock.
TEST_F(CorruptionTest, TruncatedContainers) {
    for (const Bytes& data : SampleInputs()) {
        const Bytes container = Compress(data);
        const size_t step = container.size() / 97 + 1;
        for (size_t size = 0; size < container.size(); size += (size < 40 ? 1 : step)) {
            ExpectRefused(Bytes(container.begin(), container.begin() + size), std::to_string(size));
        }
    }
}

// Single bit flips anywhere: refused or decoded to some bytes, never a
// crash or an access outside the buffers (the sanitizers watch).
TEST_F(CorruptionTest, BitFlips) {
    int refused = 0, decoded = 0;
    for (const Bytes& data : SampleInputs()) {
        const Bytes container = Compress(data);
        const size_t bits = container.size() * 8;
        const size_t step = bits / 200 + 1;
        for (size_t bit = 0; bit < bits; bit += (bit < 28 * 8 ? 1 : step)) {
            Bytes bad = container;
            bad[bit / 8] ^= uint8_t(1u << (bit % 8));
            if (DecodeMayFail(bad)) {
                ++refused;
            } else {
                ++decoded;
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0);
}

// Random bytes behind a plausible head drive every stage with garbage: each
// container is refused as a read failure (or gives exactly the length its
// head declares), and refusals come both in the middle of decoding the
// transform's output and only after the inverse transform, in the
// pre-pass: the garbage gets past the head and the first stages. The
// block's progress tells how far decoding came.
TEST_F(CorruptionTest, RandomPayloads) {
    TestRandom random(99);
    int refusedInTheTransform = 0, refusedInThePrepass = 0;
    const uint32_t words[] = {kFixedMethodWord, 0x00202040u, 0x00301030u, 0x11225666u, 0x80203050u};
    for (int round = 0; round < 300; ++round) {
        const uint32_t l = 1 + random.Below(round % 10 == 0 ? kMaxBlockLength : 5000);
        const uint32_t n = 1 + random.Below(l);
        const uint32_t m = random.Below(3000), s = random.Below(100);
        Bytes container = {'Z', 'R', 'B', '2'};
        container.resize(28 + m + s);
        SetField(container, 4, l);
        SetField(container, 8, n);
        SetField(container, 12, random.Below(n));
        SetField(container, 16, m);
        SetField(container, 20, s);
        SetField(container, 24, words[round % 5]);
        for (size_t i = 28; i < container.size(); ++i) container[i] = uint8_t(random.Next() >> 24);
        uint32_t length = 0;
        if (!DecodeMayFail(container, &length)) {
            EXPECT_EQ(length, l) << round;
        } else if (codec_->BlockProgress() >= n) {
            ++refusedInThePrepass;
        } else if (codec_->BlockProgress() > 0 && codec_->BlockProgress() < n / 2) {
            ++refusedInTheTransform;
        }
    }
    EXPECT_GT(refusedInTheTransform, 0);
    EXPECT_GT(refusedInThePrepass, 0);
}

}  // namespace
