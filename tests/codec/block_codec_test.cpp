#include <gtest/gtest.h>

#include "codec/method_word.h"
#include "codec_fixture.h"
#include "platform/vml_exception.h"

namespace {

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
    // The same input always gives the same container.
    EXPECT_EQ(Compress(data), container);
}

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    const DataKind kinds[] = {DataKind::kRandom,   DataKind::kText,     DataKind::kBinary,
                              DataKind::kAllEqual, DataKind::kPeriodic, DataKind::kSmallAlphabet};
    const uint32_t lengths[] = {0,   1,   2,    3,    4,    5,    6,     7,     8,       9,
                                10,  11,  12,   13,   14,   15,   16,    17,    63,      64,
                                65,  127, 128,  129,  255,  256,  257,   1000,  4096,    65537,
                                200000, kMaxBlockLength};
    for (DataKind kind : kinds) {
        for (uint32_t length : lengths) cases.push_back({kind, length});
    }
    return cases;
}

std::string RoundTripName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    std::string name = DataKindName(info.param.kind);
    for (auto& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name + "_" + std::to_string(info.param.length);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTripTest, ::testing::ValuesIn(RoundTripCases()), RoundTripName);

}  // namespace
