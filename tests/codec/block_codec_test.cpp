#include <gtest/gtest.h>

#include <algorithm>

#include "codec/method_word.h"
#include "codec_fixture.h"
#include "platform/vml_exception.h"

namespace {

// FNV-1a over a container.
uint64_t Fingerprint(const Bytes& bytes) {
    // The pinned fingerprints in these tests depend on this start value, the multiplier and the
    // xor-then-multiply order. The product wraps modulo 2^64, which is well defined for unsigned
    // arithmetic. An empty container would return the start value.
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct RoundTripCase {
    DataKind kind;
    uint32_t length;
};

class RoundTripTest : public CodecTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, DecodesToTheInput) {
    const RoundTripCase c = GetParam();
    const Bytes data = MakeData(c.kind, c.length, c.length + 3);
    const Bytes container = Compress(data);
    ASSERT_LE(container.size(), data.size() + 8);
    EXPECT_EQ(Decode(container), data);
    EXPECT_EQ(Read(container), data);
    EXPECT_EQ(DecodeInPlace(container), data);
    // The same input always gives the same container, also in place.
    EXPECT_EQ(Compress(data), container);
    EXPECT_EQ(CompressInPlace(data), container);
}

// Crosses 6 kinds with 32 lengths, giving 192 cases.
std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    const DataKind kinds[] = {DataKind::kRandom,   DataKind::kText,     DataKind::kBinary,
                              DataKind::kAllEqual, DataKind::kPeriodic, DataKind::kSmallAlphabet};
    // The short lengths straddle the points where the outcome changes: up to 8 and up to 16 bytes
    // end stored, while 17 is the first length at which a 24-byte coded head fits below L + 8.
    // Others sit on both sides of powers of two, and 65537 lies just past one 65,536 step.
    const uint32_t lengths[] = {0,   1,   2,    3,    4,    5,    6,     7,     8,       9,
                                10,  11,  12,   13,   14,   15,   16,    17,    63,      64,
                                65,  127, 128,  129,  255,  256,  257,   1000,  4096,    65537,
                                200000, kMaxBlockLength};
    for (DataKind kind : kinds) {
        for (uint32_t length : lengths) cases.push_back({kind, length});
    }
    return cases;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so hyphens are
// replaced. Names must also be unique, which the appended length ensures within a kind: a kind
// called "a-b" at length 9 becomes "a_b_9".
std::string RoundTripName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    std::string name = DataKindName(info.param.kind);
    for (auto& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name + "_" + std::to_string(info.param.length);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTripTest, ::testing::ValuesIn(RoundTripCases()), RoundTripName);

}  // namespace

namespace {

class ContainerTest : public CodecTest {};

TEST_F(ContainerTest, BlocksUpToEightBytesAreStored) {
    for (uint32_t length = 0; length <= 8; ++length) {
        const Bytes data(length, 0x61);
        const Bytes container = Compress(data);
        // An assertion rather than an expectation, because the slice from begin() + 8 below is
        // valid only if the head is there.
        ASSERT_EQ(container.size(), 8u + length);
        EXPECT_EQ(TagOf(container), "ZRB0");
        EXPECT_EQ(FieldOf(container, 4), length);
        EXPECT_EQ(Bytes(container.begin() + 8, container.end()), data);
        // Zero separates this route from that of 9 to 16 bytes, which also ends stored but reports
        // a coded length of at least L + 8.
        EXPECT_EQ(codec_->LastCodedLength(), 0u);
    }
    // An empty block still yields a full head: the tag and a zero length.
    EXPECT_EQ(Compress(Bytes()), (Bytes{'Z', 'R', 'B', '0', 0, 0, 0, 0}));
}

// Even the most compressible blocks of 9 to 16 bytes end stored: the
// smallest coded head alone reaches L + 8.
TEST_F(ContainerTest, BlocksOfNineToSixteenBytesEndStored) {
    for (uint32_t length = 9; length <= 16; ++length) {
        const Bytes container = Compress(Bytes(length, 0));
        EXPECT_EQ(TagOf(container), "ZRB0") << length;
        EXPECT_EQ(container.size(), length + 8u);
        // The tightest case is 16 bytes: the 24-byte head equals 16 + 8, and a tie goes to the
        // stored form. At 9 bytes the bound is 17, which the head passes by 7.
        EXPECT_GE(codec_->LastCodedLength(), length + 8u);
    }
}

TEST_F(ContainerTest, ThousandEqualBytes) {
    const Bytes data(1000, 0x61);
    const Bytes container = Compress(data);
    ASSERT_EQ(TagOf(container), "ZRB1");
    EXPECT_EQ(FieldOf(container, 4), 1000u);  // L
    EXPECT_EQ(FieldOf(container, 8), 3u);     // N
    // The literals left are equal bytes, so their rotations tie; ties are ordered by ascending
    // start, which puts rotation 0 first.
    EXPECT_EQ(FieldOf(container, 12), 0u);    // primary index
    const uint32_t m = FieldOf(container, 16), s = FieldOf(container, 20);
    // The fields at 16 and 20 are the sizes of the two parts behind the head, so together with its
    // 24 bytes they must account for the whole container.
    EXPECT_EQ(container.size(), 24u + m + s);
    EXPECT_EQ(Decode(container), data);
}

// Decoding in place: the output overwrites the container while the
// pre-pass still reads the side stream behind the main stream. Text first,
// then a motif repeated at lengths of 64 to 200 bytes among random bytes,
// so that the side stream holds many matches and is read only once the
// output has passed where it lies.
TEST_F(ContainerTest, DecodingInPlaceOverwritesNoSideStreamStillToBeRead) {
    Bytes data = MakeData(DataKind::kText, 300000, 5);
    TestRandom random(9);
    Bytes motif(200);
    for (uint8_t& b : motif) b = uint8_t(random.Next());
    while (data.size() < 800000) {
        // The two bytes before the motif point the pre-pass at its last copy.
        data.push_back('X');
        data.push_back('Y');
        data.insert(data.end(), motif.begin(), motif.begin() + 64 + random.Below(137));
        for (uint32_t n = random.Below(40); n > 0; --n) data.push_back(uint8_t(random.Next()));
    }
    const Bytes container = Compress(data);
    ASSERT_NE(TagOf(container), "ZRB0");
    ASSERT_GT(FieldOf(container, 20), 1000u);  // the side stream
    EXPECT_EQ(DecodeInPlace(container), data);
}

TEST_F(ContainerTest, RandomDataIsStoredAtExactlyLPlusEight) {
    const Bytes data = MakeData(DataKind::kRandom, 100000, 77);
    const Bytes container = Compress(data);
    EXPECT_EQ(TagOf(container), "ZRB0");
    EXPECT_EQ(container.size(), data.size() + 8);
    EXPECT_GE(codec_->LastCodedLength(), data.size() + 8);
    EXPECT_EQ(Read(container), data);
}

// Looks for small blocks whose coded form is exactly L + 8 bytes (stored)
// and exactly L + 7 (kept coded).
TEST_F(ContainerTest, StoredWhenTheCodedFormReachesLPlusEight) {
    bool foundEqual = false, foundOneLess = false;
    // Stops as soon as both boundary cases have turned up. The seeds are fixed, so a failing
    // search repeats identically.
    for (uint32_t seed = 1; seed < 20000 && !(foundEqual && foundOneLess); ++seed) {
        TestRandom random(seed);
        // Starts at 17 because shorter blocks cannot reach L + 7: a 24-byte head alone is already
        // exactly 17 + 7.
        const uint32_t length = 17 + random.Below(60);
        const uint32_t alphabet = 1 + random.Below(6);
        Bytes data(length);
        for (auto& b : data) b = uint8_t('a' + random.Below(alphabet));
        const Bytes container = Compress(data);
        const uint32_t coded = codec_->LastCodedLength();
        if (coded == length + 8) {
            foundEqual = true;
            EXPECT_EQ(TagOf(container), "ZRB0");
            EXPECT_EQ(container.size(), length + 8u);
        } else if (coded == length + 7) {
            foundOneLess = true;
            EXPECT_NE(TagOf(container), "ZRB0");
            EXPECT_EQ(container.size(), length + 7u);
            EXPECT_EQ(Decode(container), data);
        }
    }
    // Without these two checks the test would pass even if the search never met a boundary case.
    EXPECT_TRUE(foundEqual);
    EXPECT_TRUE(foundOneLess);
}

// A 100-byte pattern of two letters: every two-byte context recurs within
// the pattern, so the pre-pass's prediction never points one period back
// and the literal stream stays periodic for the sort.
Bytes TwoLetterPattern() {
    TestRandom random(11);
    Bytes pattern(100);
    for (auto& b : pattern) b = uint8_t('a' + random.Below(2));
    return pattern;
}

// The periodic literals drive the limited sort into its work limit. The container must then carry
// the noise flag in its method word, and decoding must still return the unperturbed input.
TEST_F(ContainerTest, DegenerateSortComesBackWithTheNoiseFlag) {
    const Bytes data = Repeat(TwoLetterPattern(), kMaxBlockLength);
    const Bytes container = Compress(data);
    ASSERT_EQ(TagOf(container), "ZRB2");
    EXPECT_GT(FieldOf(container, 8), kMaxBlockLength / 2);  // the pre-pass left most of it
    // In a ZRB2 container the method word sits at offset 24, directly behind the part of the head
    // it shares with ZRB1.
    EXPECT_EQ(FieldOf(container, 24) & kNoiseFlag, kNoiseFlag);
    EXPECT_EQ(Decode(container), data);
    EXPECT_EQ(Fingerprint(container), 0xde7e32233cf233e5ull) << std::hex << Fingerprint(container);  // every build
}

TEST_F(ContainerTest, FixedFormEqualsItsWordUnderTheWordHead) {
    const Bytes fixed = Compress(Bytes(3000, 7));
    ASSERT_EQ(TagOf(fixed), "ZRB1");
    // The same head with tag "ZRB2" and the word 0x11005600 behind it.
    Bytes withWord(fixed.size() + 4);
    std::copy(fixed.begin(), fixed.begin() + 24, withWord.begin());
    withWord[3] = '2';
    // The word in little-endian order, lowest byte first: 0x11005600 becomes 00 56 00 11.
    const uint8_t word[4] = {0x00, 0x56, 0x00, 0x11};
    std::copy(word, word + 4, withWord.begin() + 24);
    // The payload moves from offset 24 to 28 to make room for the word; its bytes are unchanged.
    std::copy(fixed.begin() + 24, fixed.end(), withWord.begin() + 28);
    EXPECT_EQ(Decode(withWord), Decode(fixed));
    // Comparing with the known input as well rules out both decodes failing in the same way.
    EXPECT_EQ(Decode(withWord), Bytes(3000, 7));
}

TEST_F(ContainerTest, UnknownTagsGiveZero) {
    Bytes container = Compress(MakeData(DataKind::kText, 3000, 1));
    // Changes just the last tag character, so the length and everything behind it remain those of
    // a valid container.
    container[3] = '3';
    EXPECT_EQ(codec_->DecodeBlock(output_.data(), container.data(), uint32_t(container.size())), 0u);
    MemoryBlockSource source(container.data(), container.size());
    EXPECT_EQ(codec_->ReadBlock(output_.data(), source), 0u);
    EXPECT_EQ(source.Consumed(), 8u);  // nothing behind the head start is read
}

TEST_F(ContainerTest, ContainersFollowEachOther) {
    const Bytes first = Compress(MakeData(DataKind::kText, 70000, 1));
    const Bytes second = Compress(MakeData(DataKind::kRandom, 500, 2));
    const Bytes third = Compress(Bytes(5, 1));
    Bytes sequence = first;
    sequence.insert(sequence.end(), second.begin(), second.end());
    sequence.insert(sequence.end(), third.begin(), third.end());
    MemoryBlockSource source(sequence.data(), sequence.size());
    EXPECT_EQ(codec_->ReadBlock(output_.data(), source), 70000u);
    EXPECT_EQ(Bytes(output_.begin(), output_.begin() + 70000), MakeData(DataKind::kText, 70000, 1));
    EXPECT_EQ(codec_->ReadBlock(output_.data(), source), 500u);
    EXPECT_EQ(codec_->ReadBlock(output_.data(), source), 5u);
    // Each read has to stop exactly at the end of its container, since the next one starts there;
    // a byte too many or too few would derail the following read or this total.
    EXPECT_EQ(source.Consumed(), sequence.size());
}

TEST_F(ContainerTest, CodecsWorkSideBySide) {
    BlockCodec other;
    ASSERT_TRUE(other.Allocate());
    const Bytes a = MakeData(DataKind::kText, 100000, 1);
    const Bytes b = MakeData(DataKind::kBinary, 100000, 2);
    // Both buffers start at the worst case of L + 8 and are then cut to the length that
    // CompressBlock returns.
    Bytes ca(a.size() + 8), cb(b.size() + 8);
    ca.resize(codec_->CompressBlock(ca.data(), a.data(), uint32_t(a.size())));
    cb.resize(other.CompressBlock(cb.data(), b.data(), uint32_t(b.size())));
    // The codecs swap containers: this one was made by the second codec, and the one made by the
    // fixture's codec is decoded by the second below. Decoding must therefore not rely on state
    // left by compressing the same data.
    EXPECT_EQ(Decode(cb), b);
    Bytes out(kMaxBlockLength);
    EXPECT_EQ(other.DecodeBlock(out.data(), ca.data(), uint32_t(ca.size())), a.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + a.size()), a);
}

class RecordingSink : public BlockProgressSink {
public:
    void OnBlockProgress(uint64_t blockProgress) override { values.push_back(blockProgress); }
    std::vector<uint64_t> values;
};

// Compressing reports L - N, then half the sort, then one step of 32,768
// for every 65,536 positions the coder passes; decoding reports a step per
// 65,536 bytes, N / 2 after the symbols and N after the inverse transform.
TEST_F(ContainerTest, ProgressSteps) {
    RecordingSink sink;
    codec_->SetProgressSink(&sink);
    const Bytes data = MakeData(DataKind::kText, 300000, 8);
    const Bytes container = Compress(data);
    ASSERT_EQ(TagOf(container), "ZRB2");
    const uint64_t l = data.size(), n = FieldOf(container, 8);
    std::vector<uint64_t> expected = {l - n, (l - n) + n / 2};
    // With L = 300000 and, say, N = 200000, the list starts 100000, 200000 and continues 232768,
    // 265536, 298304. The comparison is strict, so no step is expected at N itself.
    for (uint64_t p = 65536; p < n; p += 65536) expected.push_back(expected.back() + 32768);
    EXPECT_EQ(sink.values, expected);

    sink.values.clear();
    EXPECT_EQ(Decode(container), data);
    expected.clear();
    // The size is taken before the push, so the values run 32768, 65536 and so on. For N = 200000
    // that makes three steps up to 98304, then 100000 and 200000.
    for (uint64_t t = 65536; t < n; t += 65536) expected.push_back(32768 * expected.size() + 32768);
    expected.push_back(n / 2);
    expected.push_back(n);
    EXPECT_EQ(sink.values, expected);
    EXPECT_EQ(codec_->BlockProgress(), n);
    // The sink is a local object while the codec belongs to the fixture, so it is detached before
    // it goes out of scope.
    codec_->SetProgressSink(nullptr);
}

}  // namespace

namespace {

// The format is fully determined: the same input gives the same container
// bytes on every build (32-bit Windows and 64-bit Linux alike) and after any
// change that only makes the codec faster.
TEST_F(ContainerTest, ContainerBytesArePinned) {
    struct Case {
        DataKind kind;
        uint32_t length;
        uint64_t fingerprint;
    };
    // These values also depend on MakeData and on the third argument 21 passed below; changing
    // either moves the fingerprints without any change in the format.
    const Case cases[] = {
        {DataKind::kText, 300000, 0x990d21cb254de856ull},
        {DataKind::kBinary, 200000, 0x28005a0fccf9bf99ull},
        {DataKind::kSmallAlphabet, 100000, 0xfe696a9089b8ffe0ull},
        {DataKind::kPeriodic, 50000, 0x93c55a7d80ab41b5ull},
        {DataKind::kAllEqual, 1000, 0xdcfa24e589af36e3ull},
        {DataKind::kRandom, 3000, 0x3a13f7ba2df7d00cull},
    };
    for (const Case& c : cases) {
        const Bytes container = Compress(MakeData(c.kind, c.length, 21));
        EXPECT_EQ(Fingerprint(container), c.fingerprint)
            << DataKindName(c.kind) << " " << c.length << " 0x" << std::hex << Fingerprint(container);
    }
}

}  // namespace
