/*
 * Checks the pre-pass that cuts long repeats out of a block and leaves literals plus a side stream
 * of counts. Encode runs it and turns the side stream back into plain numbers, so a test can state
 * the exact cuts, and Decode must then rebuild the block. SideStream goes the other way and codes
 * counts chosen by hand, which lets the failure test feed combinations that do not fit. Reading
 * and writing counts must use the same alternation of models and the same shift 6, or the numbers
 * lose their meaning.
 */
#include <gtest/gtest.h>

#include "codec/long_match.h"
#include "codec/range_coder.h"
#include "platform/vml_exception.h"
#include "test_content.h"

namespace {

// One encoding's output; the raw side stream is kept beside its decoded counts because Decode
// needs the bytes.
struct PrepassResult {
    Bytes literals;
    std::vector<uint32_t> counts;  // literal count, match length - 64, ...
    Bytes side;
};

class LongMatchTest : public ::testing::Test {
protected:
    LongMatchTest() : table_(kPositionTableEntries), prepass_(table_.data()) {}

    PrepassResult Encode(const Bytes& block) {
        PrepassResult r;
        r.literals.resize(block.size());
        MemoryStream side;
        // Starting at one byte makes the stream grow while the counts are written.
        EXPECT_TRUE(side.Allocate(1));
        bool complete = false;
        const uint32_t n = prepass_.Encode(block.data(), uint32_t(block.size()), r.literals.data(), &side, &complete);
        EXPECT_TRUE(complete);
        r.literals.resize(n);
        r.side.assign(side.start, side.current);
        r.counts = ReadCounts(r.side, uint32_t(block.size()));
        return r;
    }

    // Reads the side stream's counts the way the decoder does, literal and
    // match counts alternating, until the block is complete.
    static std::vector<uint32_t> ReadCounts(const Bytes& side, uint32_t length) {
        BitModel literalModels[32], matchModels[32];
        ResetBitModels(literalModels, 32);
        ResetBitModels(matchModels, 32);
        MemoryStream in;
        in.Attach(const_cast<uint8_t*>(side.data()), uint32_t(side.size()));
        RangeDecoder decoder;
        decoder.StartDecoding(&in);
        std::vector<uint32_t> counts;
        // Kept in 64 bits because a count can come close to 2^32 and the sum must not wrap below
        // length.
        uint64_t covered = 0;
        for (;;) {
            counts.push_back(decoder.DecodeCount(literalModels, 6));
            covered += counts.back();
            if (covered >= length) break;
            counts.push_back(decoder.DecodeCount(matchModels, 6));
            // Matches are stored less 64, the shortest length cut: the counts 3, 933, 0 cover 3 +
            // (933 + 64) = 1000 bytes.
            covered += counts.back() + 64;
            if (covered >= length) {
                counts.push_back(decoder.DecodeCount(literalModels, 6));  // the trailing 0
                break;
            }
        }
        return counts;
    }

    Bytes Decode(const Bytes& literals, const Bytes& side, uint32_t length) {
        Bytes out(length);
        MemoryStream in;
        in.Attach(const_cast<uint8_t*>(side.data()), uint32_t(side.size()));
        prepass_.Decode(literals.data(), uint32_t(literals.size()), &in, out.data(), length);
        return out;
    }

    // A side stream of the given counts, coded as the encoder codes them.
    static Bytes SideStream(const std::vector<uint32_t>& counts) {
        BitModel literalModels[32], matchModels[32];
        ResetBitModels(literalModels, 32);
        ResetBitModels(matchModels, 32);
        MemoryStream out;
        out.Allocate(64);
        RangeCoder coder;
        coder.StartEncoding(&out);
        for (size_t i = 0; i < counts.size(); ++i) {
            coder.EncodeCount(i % 2 == 0 ? literalModels : matchModels, counts[i], 6);
        }
        coder.FinishEncoding();
        return Bytes(out.start, out.current);
    }

    // Must be declared before prepass_, which is constructed from table_.data().
    std::vector<int32_t> table_;
    LongMatchPrepass prepass_;
};

// Position 3 is the first whose two preceding bytes, 61 61, also stand before an earlier position,
// namely 2. The match from there runs 997 bytes, stored as 933, and the closing 0 is the empty
// literal count behind it.
TEST_F(LongMatchTest, ThousandEqualBytes) {
    const Bytes block(1000, 0x61);
    const PrepassResult r = Encode(block);
    EXPECT_EQ(r.literals, Bytes(3, 0x61));
    EXPECT_EQ(r.counts, (std::vector<uint32_t>{3, 933, 0}));
    EXPECT_EQ(Decode(r.literals, r.side, 1000), block);
}

TEST_F(LongMatchTest, BlockWithoutLongRepeatsStaysLiteral) {
    const Bytes block = MakeData(DataKind::kRandom, 5000, 4);
    const PrepassResult r = Encode(block);
    EXPECT_EQ(r.literals, block);
    EXPECT_EQ(r.counts, (std::vector<uint32_t>{5000}));
    EXPECT_EQ(Decode(r.literals, r.side, 5000), block);
}

// The context starts out as two 0 bytes, so position 0 already predicts position 1. That leaves 63
// bytes to match in a block of 64, one too few, and exactly 64 in a block of 65, stored as 0.
TEST_F(LongMatchTest, ZeroBlocksOfSixtyFourAndSixtyFive) {
    const PrepassResult r64 = Encode(Bytes(64, 0));
    EXPECT_EQ(r64.literals.size(), 64u);
    EXPECT_EQ(r64.counts, (std::vector<uint32_t>{64}));
    const PrepassResult r65 = Encode(Bytes(65, 0));
    EXPECT_EQ(r65.literals, Bytes(1, 0));
    EXPECT_EQ(r65.counts, (std::vector<uint32_t>{1, 0, 0}));
    EXPECT_EQ(Decode(r65.literals, r65.side, 65), Bytes(65, 0));
}

// Random low bytes around two copies of a run of high bytes: the two bytes
// before the second copy predict the first, and the copies agree for
// exactly repeatLength bytes behind that context.
Bytes BlockWithRepeat(uint32_t repeatLength) {
    TestRandom random(repeatLength);
    // The two extra bytes serve as the context, since the match can begin only behind them.
    Bytes run(repeatLength + 2);
    for (auto& b : run) b = uint8_t(0x80 + random.Below(128));
    Bytes block;
    for (int i = 0; i < 100; ++i) block.push_back(uint8_t(random.Below(128)));
    block.insert(block.end(), run.begin(), run.end());
    block.push_back(1);
    for (int i = 0; i < 100; ++i) block.push_back(uint8_t(random.Below(128)));
    block.insert(block.end(), run.begin(), run.end());
    block.push_back(2);  // differs from the byte behind the first copy
    for (int i = 0; i < 50; ++i) block.push_back(uint8_t(random.Below(128)));
    return block;
}

TEST_F(LongMatchTest, SixtyThreeStaysSixtyFourIsCut) {
    const Bytes short63 = BlockWithRepeat(63);
    const PrepassResult r63 = Encode(short63);
    EXPECT_EQ(r63.literals, short63);

    const Bytes long64 = BlockWithRepeat(64);
    const PrepassResult r64 = Encode(long64);
    EXPECT_EQ(r64.literals.size(), long64.size() - 64);
    // Filler, first copy, separator, filler and the second copy's context make 269 literals. The
    // 64 matched bytes are stored as 0, and the differing byte plus 50 bytes of filler give the
    // final 51.
    const uint32_t before = 100 + 66 + 1 + 100 + 2;
    EXPECT_EQ(r64.counts, (std::vector<uint32_t>{before, 0, 51}));
    EXPECT_EQ(Decode(r64.literals, r64.side, uint32_t(long64.size())), long64);
}

TEST_F(LongMatchTest, OverlappingMatchesRoundTrip) {
    Bytes block = MakeData(DataKind::kRandom, 3, 1);
    // A long match in this stretch has its source only a few bytes back and so reads bytes it has
    // itself produced; copying must run forward byte by byte.
    const Bytes periodic = Repeat(BytesOf("abc"), 5000);
    block.insert(block.end(), periodic.begin(), periodic.end());
    const Bytes text = MakeData(DataKind::kText, 20000, 2);
    block.insert(block.end(), text.begin(), text.end());
    block.insert(block.end(), text.begin(), text.begin() + 9000);
    const PrepassResult r = Encode(block);
    EXPECT_LT(r.literals.size(), block.size() - 4900);  // the periodic run is cut
    EXPECT_EQ(Decode(r.literals, r.side, uint32_t(block.size())), block);
}

// Side streams that do not fit the block or its literals.
TEST_F(LongMatchTest, ImpossibleSideStreamsAreReadFailures) {
    struct Case {
        const char* what;
        std::vector<uint32_t> counts;
        uint32_t literals;
        uint32_t length;
    };
    // The numbers isolate the limits: 101 literals are available but pass the block, while 50 fit
    // the block but not the 49 literals. A match count of 40 means 104 bytes, which overruns 100
    // after two literals. 0xFFFFFFF0 + 64 wraps to 48 in 32 bits and would then seem to fit. In
    // the last row 2 + 64 fits, so the unknown context has to cause the refusal.
    const Case cases[] = {
        {"match with no earlier position", {0, 0, 0}, 0, 100},
        {"literal count past the block", {101}, 200, 100},
        {"literal count past the literals", {50}, 49, 100},
        {"match past the block", {2, 40, 0}, 2, 100},
        {"huge match length", {2, 0xFFFFFFF0u, 0}, 2, 100},
        {"unpredicted context after literals", {2, 0, 0}, 2, 100},
    };
    for (const Case& c : cases) {
        const Bytes side = SideStream(c.counts);
        const Bytes literals(c.literals, 7);  // contexts 0x0007, 0x0707 stay unknown
        try {
            Decode(literals, side, c.length);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const VmlException& e) {
            EXPECT_EQ(e.Code(), uint32_t(kVmlReadFailure)) << c.what;
        }
    }
}

}  // namespace
