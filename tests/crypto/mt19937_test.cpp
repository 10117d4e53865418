/*
 * Checks Mt19937 against a one-word-at-a-time model, pinned outputs and its own second refill
 * path. Tests on the fixture run twice, with the parameter choosing the plain or the vector
 * refill, while the last two look at the seed fill and set both refills side by side. Seed and
 * SeedArray restart the sequence, which lets one generator serve many cases in a loop.
 */
#include "crypto/mt19937.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/crypto/reference_generator.h"

namespace {

// Runs a test body once with each refill; the vector one is skipped where
// the processor or system lacks it.
class Mt19937RefillTest : public ::testing::TestWithParam<bool> {
protected:
    // The choice is made before the query because HasVectorRefill also depends on it: it is false
    // once the vector refill is turned off. A skip here keeps the test body from running.
    void SetUp() override {
        generator.UseVectorRefill(GetParam());
        if (GetParam() && !generator.HasVectorRefill()) GTEST_SKIP() << "no vector refill on this machine";
    }
    Mt19937 generator;
};

INSTANTIATE_TEST_SUITE_P(BothRefills, Mt19937RefillTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the runs by refill, so a failure shows which path broke.
                             return info.param ? std::string("Vector") : std::string("Plain");
                         });

TEST_P(Mt19937RefillTest, SeedGivesTheReferenceSequence) {
    const uint32_t seeds[] = {0u, 1u, 4357u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xDEADBEEFu};
    for (uint32_t seed : seeds) {
        generator.Seed(seed);
        ReferenceMt reference(seed);
        // 3137 outputs cover five full states and the start of a sixth. Seed 0 fills the state
        // with zeros, so both sides must then give only zeros.
        for (int i = 0; i < 5 * 624 + 17; ++i) {
            ASSERT_EQ(reference.Next(), generator.Next()) << "seed " << seed << " output " << i;
        }
    }
}

// The first outputs of the 1998 reference program for its default seed.
TEST_P(Mt19937RefillTest, PinnedOutputsForSeed4357) {
    generator.Seed(4357u);
    const uint32_t expected[] = {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u};
    for (uint32_t value : expected) EXPECT_EQ(value, generator.Next());
}

TEST_P(Mt19937RefillTest, SeedArrayRepeatsTheWords) {
    const uint32_t words[] = {0x01234567u, 0x89ABCDEFu, 0xFFFFFFFFu, 0u, 0x80000001u};
    for (uint32_t count : {1u, 2u, 5u}) {
        std::vector<uint32_t> state(624);
        // Five words do not divide 624: after 124 rounds four words remain, so the last repeat is
        // cut short.
        for (int i = 0; i < 624; ++i) state[i] = words[i % count];
        generator.SeedArray(words, count);
        ReferenceMt reference(state);
        for (int i = 0; i < 2 * 624; ++i) ASSERT_EQ(reference.Next(), generator.Next()) << count << " words, output " << i;
    }
}

TEST_P(Mt19937RefillTest, SeedArrayWithoutWordsGivesTheZeroState) {
    generator.SeedArray(nullptr, 0);
    // Shifts and XORs of zero words give zero, and the matrix is applied just for odd values, so
    // the state can't leave zero. 700 outputs reach past a refill.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(0u, generator.Next());
}

// Eight at a time, also when the eight straddle a refill (an offset that
// is not a multiple of eight).
TEST_P(Mt19937RefillTest, NextEightEqualsEightCallsOfNext) {
    // With offset 0, 78 groups use up a state exactly. With offset 3, 621 outputs remain, so the
    // 78th group takes five from the old state and three from the next.
    for (int offset : {0, 3, 7}) {
        generator.Seed(77u);
        ReferenceMt reference(77u);
        for (int i = 0; i < offset; ++i) ASSERT_EQ(reference.Next(), generator.Next());
        uint32_t spare[8];
        for (int group = 0; group < 3 * 78; ++group) {
            // The outputs are read through the returned pointer, not through spare, and before the
            // next call.
            const uint32_t* eight = generator.NextEight(spare);
            for (int i = 0; i < 8; ++i) ASSERT_EQ(reference.Next(), eight[i]) << "offset " << offset << " group " << group;
        }
    }
}

TEST(Mt19937Test, SeedWordsAreTheLinearCongruentialFill) {
    uint32_t words[624];
    Mt19937::SeedWords(4357u, words);
    EXPECT_EQ(4357u, words[0]);
    uint32_t expected = 4357u;
    for (int i = 1; i < 624; ++i) {
        // Keeping the low 32 bits of the 64-bit product is the same as letting a 32-bit
        // multiplication wrap. The first step, 4357 * 69069 = 300933633, still fits; later ones do
        // not.
        expected = static_cast<uint32_t>((static_cast<uint64_t>(expected) * 69069u) & 0xFFFFFFFFu);
        ASSERT_EQ(expected, words[i]) << i;
    }
}

TEST(Mt19937Test, PlainAndVectorRefillAgreeOnManyStates) {
    Mt19937 plain, vector;
    plain.UseVectorRefill(false);
    vector.UseVectorRefill(true);
    if (!vector.HasVectorRefill()) GTEST_SKIP() << "no vector refill on this machine";
    // If the plain generator ignored its setting, the loop would compare the vector refill with
    // itself.
    ASSERT_FALSE(plain.HasVectorRefill());

    std::mt19937 random(99);
    std::vector<uint32_t> words(624);
    for (int round = 0; round < 300; ++round) {
        // Random states, plus states whose words are all ones or all set
        // bits in one half, where the masks and the odd-word matrix matter.
        for (auto& w : words) w = static_cast<uint32_t>(random());
        // The fixed patterns replace the random words after these are drawn. A refill joins the
        // top bit of one word with the low 31 bits of the next, so the second and third patterns
        // each fill one of those two parts.
        if (round == 0) std::fill(words.begin(), words.end(), 0xFFFFFFFFu);
        if (round == 1) std::fill(words.begin(), words.end(), 0x80000000u);
        if (round == 2) std::fill(words.begin(), words.end(), 0x7FFFFFFFu);
        plain.SeedArray(words.data(), 624);
        vector.SeedArray(words.data(), 624);
        // The first refill works on the given words, the next two on the results of the one
        // before, so a wrong state word also shows later.
        for (int i = 0; i < 3 * 624; ++i) ASSERT_EQ(plain.Next(), vector.Next()) << "round " << round << " output " << i;
    }
}

}  // namespace
