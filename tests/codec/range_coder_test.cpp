/*
 * Pins the range coder's output to exact bytes and checks that the decoder reads the same
 * decisions back. Short streams are compared with literal bytes, long ones with a second coder
 * that handles carries differently. Composite codings, such as counts, mixed bits and table
 * adaptation, go into two streams by two routes, whose bytes must agree. An encoding run allocates
 * the stream, starts, codes, finishes, and only then has its bytes compared. Models are state that
 * coding calls change as they go, so a decoder must begin from the encoder's starting values and
 * repeat its shifts and weights in the same order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec/adapted_bit_models.h"
#include "codec/range_coder.h"
#include "test_content.h"

namespace {

// The span from start to current is what has been written so far, so call this after
// FinishEncoding, or the last bytes are absent.
Bytes StreamBytes(const MemoryStream& stream) { return Bytes(stream.start, stream.current); }

// The same coder written the plain way: the low register is kept in 64 bits
// and a carry is added into the bytes already written. It must give the
// same bytes as the coder that holds back 0xFF bytes instead.
class CarryPropagatingCoder {
public:
    // A 0 keeps the lower part of the range, probability/4096 of it, and a 1 the rest, including
    // what the shift by 12 rounded off. The probability must lie in 1..4095: with 0, coding a 0
    // would leave an empty range, and the loop in Normalize would never end. The model is passed
    // by value, so adapting it is left to the caller.
    void Bit(uint32_t probability, unsigned bit) {
        Normalize();
        uint32_t bound = probability * (range_ >> 12);
        if (bit == 0) {
            range_ = bound;
        } else {
            low_ += bound;
            range_ -= bound;
        }
    }
    // An odd range gives its spare unit to the 1: from 5, half is 2, so a 0 keeps 2 and a 1 keeps
    // 3. The tested coder has to split the same way for the bytes to match.
    void DirectBit(unsigned bit) {
        Normalize();
        uint32_t half = range_ >> 1;
        if (bit) {
            low_ += half;
            range_ -= half;
        } else {
            range_ = half;
        }
    }
    // Only the top byte of the low register is written. The 0xFF bytes after it keep the final
    // value at or above the low register, whatever its lower 23 bits were.
    Bytes Finish() {
        Normalize();
        Carry();
        out_.push_back(uint8_t(low_ >> 23));
        for (int i = 0; i < 4; ++i) out_.push_back(0xFF);
        return out_;
    }

private:
    // Bit 31 of the low register is the carry. Adding it turns a trailing 0xFF into 0x00 and moves
    // on to the byte before: 00 12 FF becomes 00 13 00. One carry at a time is enough, because
    // coding a bit never raises the sum of low and range.
    void Carry() {
        if (low_ < 0x80000000u) return;
        low_ -= 0x80000000u;
        for (size_t i = out_.size(); i-- > 0;) {
            if (++out_[i] != 0) break;
        }
    }
    // Carry has to run before the push: it clears bit 31, so that the shift by 23 yields a value
    // that fits one byte. The mask then drops the eight bits just written.
    void Normalize() {
        while (range_ <= kRangeBottom) {
            Carry();
            out_.push_back(uint8_t(low_ >> 23));
            low_ = (low_ & 0x7FFFFF) << 8;
            range_ <<= 8;
        }
    }
    // The leading zero byte gives a carry out of the first coded byte a place to land, and matches
    // the zero that the tested coder's streams start with.
    Bytes out_{0};
    uint64_t low_ = 0;
    uint32_t range_ = kRangeTop;
};

TEST(RangeCoderTest, EmptyStreamIsSixBytes) {
    MemoryStream out;
    ASSERT_TRUE(out.Allocate(16));
    RangeCoder coder;
    coder.StartEncoding(&out);
    coder.FinishEncoding();
    EXPECT_EQ(StreamBytes(out), (Bytes{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A 1 moves the low register up to 0x40000000, and 0x40000000 >> 23 is the 0x80 in the second
// stream. A 0 leaves it at zero.
TEST(RangeCoderTest, OneBitWithAFreshModel) {
    const Bytes expected[2] = {{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (unsigned bit = 0; bit < 2; ++bit) {
        MemoryStream out;
        ASSERT_TRUE(out.Allocate(16));
        RangeCoder coder;
        coder.StartEncoding(&out);
        BitModel model = kBitModelStart;
        coder.EncodeBit(model, 4, bit);
        coder.FinishEncoding();
        EXPECT_EQ(StreamBytes(out), expected[bit]) << "bit " << bit;

        MemoryStream in;
        in.Attach(const_cast<uint8_t*>(expected[bit].data()), uint32_t(expected[bit].size()));
        RangeDecoder decoder;
        decoder.StartDecoding(&in);
        // Encoding has already adapted the other model, so decoding needs one at the starting
        // value.
        BitModel fresh = kBitModelStart;
        EXPECT_EQ(decoder.DecodeBit(fresh, 4), bit);
    }
}

TEST(RangeCoderTest, DecoderReadsZerosPastTheEndAndSetsTheEndFlag) {
    uint8_t bytes[2] = {0x00, 0x80};
    MemoryStream in;
    in.Attach(bytes, 2);
    RangeDecoder decoder;
    decoder.StartDecoding(&in);
    BitModel model = kBitModelStart;
    EXPECT_EQ(decoder.DecodeBit(model, 4), 1u);  // low 0x40000000 from 80 00 00 00
    EXPECT_TRUE(in.IsEof());
    EXPECT_EQ(in.current, bytes + 2);
    for (int i = 0; i < 100; ++i) decoder.DecodeDirectBits(8);  // never leaves the buffer
    EXPECT_EQ(in.current, bytes + 2);
}

// Long stretches of 0xFF bytes held back, then carries through them: the
// direct bits of all ones put the low register's top byte at 0xFF for every
// byte; a skewed model then pushes it over.
TEST(RangeCoderTest, HeldBackBytesMatchCarryPropagation) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        TestRandom random(seed);
        MemoryStream out;
        // Each seed writes far more than 16 bytes, so the comparison also depends on the stream
        // growing while it is written.
        ASSERT_TRUE(out.Allocate(16));
        RangeCoder coder;
        coder.StartEncoding(&out);
        CarryPropagatingCoder reference;
        BitModel model = kBitModelStart;
        for (int round = 0; round < 400; ++round) {
            const uint32_t ones = random.Below(80);
            for (uint32_t i = 0; i < ones; ++i) {
                coder.EncodeDirectBits(1, 1);
                reference.DirectBit(1);
            }
            const uint32_t decisions = random.Below(40);
            for (uint32_t i = 0; i < decisions; ++i) {
                const unsigned bit = random.Below(8) != 0;
                // The reference must go first: EncodeBit adapts the model, and both coders need
                // the probability from before that change.
                reference.Bit(model, bit);
                coder.EncodeBit(model, 1 + seed % 5, bit);
            }
        }
        coder.FinishEncoding();
        ASSERT_EQ(StreamBytes(out), reference.Finish()) << "seed " << seed;
    }
}

// Kinds 1 and 2 share tree0, and kinds 3 and 4 share row0, so one wrong adaptation on either side
// upsets later steps of another kind too.
TEST(RangeCoderTest, MixedDecisionsAndCountsRoundTrip) {
    TestRandom random(7);
    struct Step {
        int kind;
        uint32_t value;
        unsigned weight;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 20000; ++i) {
        const int kind = int(random.Below(5));
        uint32_t value = random.Next();
        // A plain 32-bit random value nearly always has a length close to 32 bits. The random
        // shift of 0 to 31 spreads the counts over short lengths as well.
        if (kind == 3 || kind == 4) value >>= random.Below(32);
        steps.push_back({kind, value, random.Below(5)});
    }
    std::vector<BitModel> models(2 * 256 + 2 * 32 + 1, kBitModelStart);
    BitModel* tree0 = models.data();
    BitModel* tree1 = tree0 + 256;
    BitModel* row0 = tree1 + 256;
    BitModel* row1 = row0 + 32;
    BitModel* single = row1 + 32;

    MemoryStream out;
    // Starting from a single byte forces the stream to grow repeatedly; Failed() is checked after
    // the last write.
    ASSERT_TRUE(out.Allocate(1));
    RangeCoder coder;
    coder.StartEncoding(&out);
    for (const Step& s : steps) {
        switch (s.kind) {
            case 0: coder.EncodeBit(*single, 3, s.value & 1); break;
            case 1: coder.EncodeSymbol(tree0, s.value & 255, 5); break;
            case 2: coder.EncodeSymbolMixed(tree0, tree1, s.value & 255, 4, 2, s.weight); break;
            case 3: coder.EncodeCount(row0, s.value, 6); break;
            default: coder.EncodeCountMixed(row0, row1, s.value, 5, 3, s.weight); break;
        }
    }
    coder.FinishEncoding();
    ASSERT_FALSE(coder.Failed());

    // The decoder retraces the encoder's adaptations, which works only if the models go back to
    // their starting value first.
    std::fill(models.begin(), models.end(), kBitModelStart);
    MemoryStream in;
    in.Attach(out.start, out.GetLength());
    RangeDecoder decoder;
    decoder.StartDecoding(&in);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        uint32_t got = 0, want = s.value;
        switch (s.kind) {
            case 0: got = decoder.DecodeBit(*single, 3); want &= 1; break;
            case 1: got = decoder.DecodeSymbol(tree0, 5); want &= 255; break;
            case 2: got = decoder.DecodeSymbolMixed(tree0, tree1, 4, 2, s.weight); want &= 255; break;
            case 3: got = decoder.DecodeCount(row0, 6); break;
            default: got = decoder.DecodeCountMixed(row0, row1, 5, 3, s.weight); break;
        }
        ASSERT_EQ(got, want) << "step " << i << " kind " << s.kind;
    }
    // The bytes written by FinishEncoding must suffice for the last step, without the decoder
    // reading past the end.
    EXPECT_FALSE(in.IsEof());
}

// Codes the given value with EncodeCount and, into a second stream, the
// decisions and raw bits it should be made of; both must agree.
TEST(RangeCoderTest, CountsAreUnaryLengthThenRawBits) {
    struct Case {
        uint32_t value;
        unsigned decisions;  // the last one is the 1 that ends the length
        unsigned rawBits;
    };
    // The length is the value's bit count, sent as that many 0s and a closing 1. So 255, of 8
    // bits, takes 9 decisions and 7 raw bits, its leading one being implied by the length.
    const Case cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 1}, {3, 3, 1}, {4, 4, 2}, {255, 9, 7},
                          {0x7FFFFFFFu, 32, 30}, {0x80000000u, 32, 31}, {0xFFFFFFFFu, 32, 31}};
    for (const Case& c : cases) {
        MemoryStream a, b;
        ASSERT_TRUE(a.Allocate(64));
        ASSERT_TRUE(b.Allocate(64));
        RangeCoder counted, manual;
        counted.StartEncoding(&a);
        manual.StartEncoding(&b);
        BitModel rowA[32], rowB[32];
        ResetBitModels(rowA, 32);
        ResetBitModels(rowB, 32);
        counted.EncodeCount(rowA, c.value, 4);
        for (unsigned i = 0; i < c.decisions; ++i) {
            // A length of 32 is the longest possible and needs no closing 1: from 0x80000000 up,
            // all 32 decisions are 0, which keeps the row at 32 models.
            const bool ends = i + 1 == c.decisions && c.value < 0x80000000u;
            manual.EncodeBit(rowB[i], 4, ends ? 1 : 0);
        }
        manual.EncodeDirectBits(c.value, c.rawBits);
        counted.FinishEncoding();
        manual.FinishEncoding();
        EXPECT_EQ(StreamBytes(a), StreamBytes(b)) << c.value;
        for (unsigned i = 0; i < 32; ++i) {
            // One adaptation moves a model off its start, so this shows that exactly the models of
            // the coded decisions were used.
            EXPECT_EQ(rowA[i] != kBitModelStart, i < c.decisions) << c.value << " model " << i;
        }

        MemoryStream in;
        in.Attach(a.start, a.GetLength());
        RangeDecoder decoder;
        decoder.StartDecoding(&in);
        ResetBitModels(rowB, 32);
        EXPECT_EQ(decoder.DecodeCount(rowB, 4), c.value);
    }
}

// With shift 1 the distance to the end halves until it is 1, where 1 >> 1 adds nothing. From 4095
// down to 1 takes 12 steps (4095, 2048, 1024 and so on), so 20 are plenty. Reaching 0 or 4096
// would leave one bit value without any range.
TEST(RangeCoderTest, ModelsSaturateInsideTheOpenRange) {
    BitModel towardZero = kBitModelStart;
    BitModel towardOne = kBitModelStart;
    for (int i = 0; i < 20; ++i) {
        AdaptBitModel(towardZero, 1, 0);
        AdaptBitModel(towardOne, 1, 1);
    }
    EXPECT_EQ(towardZero, 4095);
    EXPECT_EQ(towardOne, 1);
}

// The update after a 0 is computed in another form than its definition
// p + ((4096 - p) >> s); every model value and shift gives the same.
TEST(RangeCoderTest, ModelUpdatesEqualTheirDefinitionEverywhere) {
    // From shift 12 on, both updates add nothing for these values, so the model stands still.
    for (uint32_t shift = 1; shift <= 15; ++shift) {
        for (uint32_t p = 1; p <= 4095; ++p) {
            ASSERT_EQ(AdaptedBitModel(p, shift, 0), p + ((4096 - p) >> shift)) << p << " shift " << shift;
            ASSERT_EQ(AdaptedBitModel(p, shift, 1), p - (p >> shift)) << p << " shift " << shift;
        }
    }
}

// Weight 4 codes with the second model alone, weight 0 with the first, and
// both adapt either way.
TEST(RangeCoderTest, MixingWeightsAtTheEnds) {
    for (unsigned weight : {0u, 4u}) {
        MemoryStream mixedOut, plainOut;
        ASSERT_TRUE(mixedOut.Allocate(64));
        ASSERT_TRUE(plainOut.Allocate(64));
        RangeCoder mixed, plain;
        mixed.StartEncoding(&mixedOut);
        plain.StartEncoding(&plainOut);
        // The two models start far apart, so coding with the wrong one would soon show in the
        // bytes.
        BitModel first = 300, second = 3900;
        BitModel alone = weight == 4 ? second : first;
        const unsigned aloneShift = weight == 4 ? 5 : 2;
        TestRandom random(weight + 1);
        for (int i = 0; i < 200; ++i) {
            const unsigned bit = random.Below(3) == 0;
            const BitModel firstBefore = first, secondBefore = second;
            mixed.EncodeBitMixed(first, second, 2, 5, weight, bit);
            plain.EncodeBit(alone, aloneShift, bit);
            BitModel expectFirst = firstBefore, expectSecond = secondBefore;
            AdaptBitModel(expectFirst, 2, bit);
            AdaptBitModel(expectSecond, 5, bit);
            ASSERT_EQ(first, expectFirst);
            ASSERT_EQ(second, expectSecond);
        }
        mixed.FinishEncoding();
        plain.FinishEncoding();
        EXPECT_EQ(StreamBytes(mixedOut), StreamBytes(plainOut)) << "weight " << weight;
    }
}

// A mixed symbol whose models adapt by table lookup codes the same bytes and
// leaves the same models as one whose models adapt by computing: symbols in
// long runs (models driven to 1 and 4095) and scattered ones, for the
// shifts and weights of the chosen words and the ends.
TEST(RangeCoderTest, SymbolsWithAdaptationTablesMatchComputedAdaptation) {
    struct Case {
        unsigned shift0, shift1, weight;
        const BitModel* adapt0;
        const BitModel* adapt1;
    };
    const Case cases[] = {
        {2, 4, 2, AdaptedBitModelTable<2>(), AdaptedBitModelTable<4>()},
        {1, 3, 2, AdaptedBitModelTable<1>(), AdaptedBitModelTable<3>()},
        {3, 5, 2, AdaptedBitModelTable<3>(), AdaptedBitModelTable<5>()},
        {1, 3, 3, AdaptedBitModelTable<1>(), AdaptedBitModelTable<3>()},
        {5, 1, 0, AdaptedBitModelTable<5>(), AdaptedBitModelTable<1>()},
        {1, 15, 4, AdaptedBitModelTable<1>(), AdaptedBitModelTable<15>()},
    };
    for (const Case& c : cases) {
        // Room for eight trees of 256 models; tree 0 is the first model set and trees 1 to 4 serve
        // as the second. Comparing whole vectors also catches writes into the unused ones.
        std::vector<BitModel> tabled(2 * 256 * 4, kBitModelStart), computed(tabled);
        MemoryStream tabledOut, computedOut;
        ASSERT_TRUE(tabledOut.Allocate(16));
        ASSERT_TRUE(computedOut.Allocate(16));
        RangeCoder tabledCoder, computedCoder;
        tabledCoder.StartEncoding(&tabledOut);
        computedCoder.StartEncoding(&computedOut);
        TestRandom random(c.shift0 * 16 + c.weight);
        uint32_t value = 0;
        for (int i = 0; i < 20000; ++i) {
            // In the first half the symbol is redrawn about once in 200 steps, which gives the
            // long runs; afterwards about every second step.
            if (random.Below(i < 10000 ? 200 : 2) == 0) value = random.Below(256);
            const size_t tree1 = 256 * (1 + value % 4);
            tabledCoder.EncodeSymbolMixed(tabled.data(), tabled.data() + tree1, value, c.shift0, c.shift1,
                                          c.weight, c.adapt0, c.adapt1);
            computedCoder.EncodeSymbolMixed(computed.data(), computed.data() + tree1, value, c.shift0,
                                            c.shift1, c.weight);
        }
        tabledCoder.FinishEncoding();
        computedCoder.FinishEncoding();
        EXPECT_EQ(StreamBytes(tabledOut), StreamBytes(computedOut)) << "shifts " << c.shift0 << "/" << c.shift1;
        EXPECT_EQ(tabled, computed) << "shifts " << c.shift0 << "/" << c.shift1;
    }
}

// Here (1000 + 3001) >> 1 is 2000, rounded down. The other two show that mixing equal extremes
// stays within 1..4095.
TEST(RangeCoderTest, MixedProbabilityOfWeightTwoIsTheAverage) {
    EXPECT_EQ(MixedProbability(1000, 3001, 2), (1000u + 3001u) >> 1);
    EXPECT_EQ(MixedProbability(1, 1, 3), 1u);
    EXPECT_EQ(MixedProbability(4095, 4095, 1), 4095u);
}

}  // namespace
