/*
 * Pins down how a block's statistics select a method word, with rows on and beside the thresholds,
 * and how a word splits into its fields.
 */
#include <gtest/gtest.h>

#include "codec/block_statistics.h"
#include "codec/method_word.h"

namespace {

struct ChoiceCase {
    double deviation;
    double fraction;
    uint32_t length;
    uint32_t word;
    const char* what;
};

TEST(ChooseMethodTest, Thresholds) {
    const uint32_t k128 = 131072;  // where the size adjustment is 0
    // A is the fraction less 0.1 for a doubling of the length above 131072, or plus 0.1 for a
    // halving. The fixed word needs both A above 0.6 and 10 (A - 0.2) above D. With D 3.0, an A of
    // 0.6 gives 4.0 but fails the first condition; with D 7.0, an A of 0.71 gives only 5.1 and
    // fails the second.
    const ChoiceCase cases[] = {
        {5.0, 0.2, k128, 0x00202040u, "fraction exactly 0.2 keeps shifts 2 and 4"},
        {5.0, 0.19999999, k128, 0x00203050u, "just below 0.2"},
        {6.0, 0.7, k128, 0x00202040u, "fraction exactly 0.7 is not high"},
        {6.0, 0.70000001, k128, 0x00201030u, "just above 0.7"},
        {7.0, 0.71, k128, 0x00201030u, "deviation exactly 7.0 keeps weight 2"},
        {7.5, 0.71, k128, 0x00301030u, "deviation above 7.0"},
        {3.0, 0.6, k128, 0x00202040u, "adjusted fraction exactly 0.6"},
        {3.0, 0.61, k128, kFixedMethodWord, "adjusted fraction above 0.6"},
        {5.0, 0.7, k128, 0x00202040u, "10 (A - 0.2) equal to D"},
        {5.0, 0.71, k128, kFixedMethodWord, "10 (A - 0.2) above D"},
        {3.0, 0.65, 262144, 0x00202040u, "a doubling lowers A by 0.1"},
        {3.0, 0.65, 65536, kFixedMethodWord, "a halving raises A by 0.1"},
        {16.0, 2.0 / 3.0, 3, kFixedMethodWord, "three equal bytes"},
        {0.5, 0.01, 1048576, 0x00203050u, "flat, no runs, 1 MiB"},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(ChooseMethod(c.deviation, c.fraction, c.length), c.word) << c.what;
    }
}

TEST(BlockStatisticsTest, DeviationAndFraction) {
    BlockStatistics flat = {};
    for (auto& h : flat.histogram) h = 1;
    flat.length = 256;
    flat.repeatCount = 64;
    EXPECT_DOUBLE_EQ(flat.HistogramDeviation(), 0.0);
    EXPECT_DOUBLE_EQ(flat.RunFraction(), 0.25);

    BlockStatistics single = {};
    single.histogram[0x61] = 3;
    single.length = 3;
    single.repeatCount = 2;
    // 16 equals the standard deviation with divisor 255, which is 3/16, divided by the mean count
    // 3/256.
    EXPECT_DOUBLE_EQ(single.HistogramDeviation(), 16.0);
    EXPECT_DOUBLE_EQ(single.RunFraction(), 2.0 / 3.0);
}

TEST(MethodFieldsTest, FieldsOfTheFixedWord) {
    const MethodFields f = MethodFields::FromWord(kFixedMethodWord);
    EXPECT_TRUE(f.moveToFront);
    EXPECT_TRUE(f.runLengths);
    EXPECT_EQ(f.symbolWeight, 0u);
    EXPECT_EQ(f.runWeight, 0u);
    EXPECT_EQ(f.order0SymbolShift, 5u);
    EXPECT_EQ(f.order0RunShift, 6u);
    EXPECT_FALSE(f.UsesOrder1());
    EXPECT_TRUE(f.IsDecodable());
    // The top bit may be set without making a word undecodable.
    EXPECT_TRUE(MethodFields::FromWord(0x80301030u).IsDecodable());
}

}  // namespace
