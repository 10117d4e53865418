#include <gtest/gtest.h>

#include <memory>

#include "codec/coding_models.h"
#include "codec/method_word.h"
#include "platform/vml_exception.h"
#include "test_content.h"

namespace {

const uint32_t kChosenWords[] = {0x00202040u, 0x00203050u, 0x00201030u, 0x00301030u, kFixedMethodWord};

class CodingModelsTest : public ::testing::Test {
protected:
    CodingModelsTest() : models_(new CodingModelTables) {}

    Bytes Encode(const Bytes& t, uint32_t word) {
        MemoryStream main;
        EXPECT_TRUE(main.Allocate(uint32_t(t.size())));
        BlockProgressCounter progress;
        EXPECT_TRUE(EncodeTransformOutput(t.data(), uint32_t(t.size()), word, models_.get(), &main, &progress));
        return Bytes(main.start, main.current);
    }

    Bytes Decode(const Bytes& stream, uint32_t length, uint32_t word) {
        Bytes out(length);
        MemoryStream main;
        main.Attach(const_cast<uint8_t*>(stream.data()), uint32_t(stream.size()));
        BlockProgressCounter progress;
        DecodeTransformOutput(&main, length, word, models_.get(), out.data(), &progress);
        return out;
    }

    std::unique_ptr<CodingModelTables> models_;
};

// A stream written by hand: symbols through the order-0 tree with shift 5
// and counts through the order-0 row with shift 6, as the fixed word codes.
Bytes FixedWordStream(const std::vector<std::pair<uint32_t, uint32_t>>& symbols) {
    BitModel tree[256], row[32];
    ResetBitModels(tree, 256);
    ResetBitModels(row, 32);
    MemoryStream out;
    out.Allocate(64);
    RangeCoder coder;
    coder.StartEncoding(&out);
    for (const auto& s : symbols) {
        coder.EncodeSymbol(tree, s.first, 5);
        coder.EncodeCount(row, s.second, 6);
    }
    coder.FinishEncoding();
    return Bytes(out.start, out.current);
}

TEST_F(CodingModelsTest, SingleByteUnderEveryWord) {
    for (uint32_t word : kChosenWords) {
        const Bytes t(1, 0x42);
        EXPECT_EQ(Decode(Encode(t, word), 1, word), t) << std::hex << word;
    }
}

// With move-to-front and run lengths, a first byte 0 is at list position 0,
// which becomes symbol 255; a first byte 1 becomes symbol 0.
TEST_F(CodingModelsTest, FirstSymbolUnderTheFixedWord) {
    EXPECT_EQ(Encode(Bytes{0, 0, 0}, kFixedMethodWord), FixedWordStream({{255, 2}}));
    EXPECT_EQ(Encode(Bytes{1, 0}, kFixedMethodWord), FixedWordStream({{0, 0}, {0, 0}}));
    EXPECT_EQ(Decode(FixedWordStream({{255, 2}}), 3, kFixedMethodWord), (Bytes{0, 0, 0}));
}

TEST_F(CodingModelsTest, ThousandEqualBytesAreOneRun) {
    const Bytes t(1000, 0x61);
    const Bytes stream = Encode(t, kFixedMethodWord);
    EXPECT_EQ(stream, FixedWordStream({{0x60, 999}}));  // 'a' sits at position 0x61
    EXPECT_EQ(Decode(stream, 1000, kFixedMethodWord), t);
}

TEST_F(CodingModelsTest, EveryWordDecodesWhatItCoded) {
    const uint32_t otherWords[] = {
        0x11225666u,  // run lengths with mixed run models (never chosen)
        0x00402040u,  // order-1 probability alone
        0x10005000u,  // move-to-front without run lengths
        0x01005600u,  // run lengths without move-to-front
        0x8020204Fu,  // noise flag and an unused order-1 run shift
    };
    std::vector<uint32_t> words(std::begin(kChosenWords), std::end(kChosenWords));
    words.insert(words.end(), std::begin(otherWords), std::end(otherWords));
    const Bytes inputs[] = {MakeData(DataKind::kText, 70000, 1), MakeData(DataKind::kSmallAlphabet, 3000, 2),
                            MakeData(DataKind::kRandom, 2000, 3), Bytes(5000, 0), Bytes{0, 1, 0, 0, 255, 255}};
    for (const Bytes& t : inputs) {
        for (uint32_t word : words) {
            ASSERT_EQ(Decode(Encode(t, word), uint32_t(t.size()), word), t) << std::hex << word;
        }
    }
}

// Weight 4 codes with the order-1 probabilities alone but still adapts the
// order-0 tree.
TEST_F(CodingModelsTest, FullOrderOneWeightStillUpdatesOrderZero) {
    const Bytes t = MakeData(DataKind::kText, 500, 5);
    Encode(t, 0x00402040u);
    int changed = 0;
    for (int i = 1; i < 256; ++i) changed += models_->order0Symbols[i] != kBitModelStart;
    EXPECT_GT(changed, 10);
}

TEST_F(CodingModelsTest, UnusableWordsAreRefused) {
    const uint32_t refused[] = {
        0x00502040u,  // symbol weight 5
        0x00200040u,  // order-0 symbol shift 0
        0x00202000u,  // order-1 symbol shift 0 with a symbol weight
        0x11000600u,  // order-0 symbol shift 0 under the fixed form's stages
        0x11005000u,  // run lengths with run shift 0
        0x11055600u,  // run weight 5
        0x11025600u,  // mixed run models with order-1 run shift 0
    };
    const Bytes stream = Encode(Bytes(10, 1), kFixedMethodWord);
    for (uint32_t word : refused) {
        try {
            Decode(stream, 10, word);
            ADD_FAILURE() << std::hex << word << " accepted";
        } catch (const VmlException& e) {
            EXPECT_EQ(e.Code(), uint32_t(kVmlReadFailure));
        }
    }
}

TEST_F(CodingModelsTest, RunLongerThanTheBlockIsRefused) {
    const Bytes stream = FixedWordStream({{0x60, 5}});
    EXPECT_EQ(Decode(stream, 6, kFixedMethodWord), Bytes(6, 0x61));
    EXPECT_THROW(Decode(stream, 5, kFixedMethodWord), VmlException);
    EXPECT_THROW(Decode(FixedWordStream({{0x60, 0xFFFFFFFFu}}), 5, kFixedMethodWord), VmlException);
}

}  // namespace
