/*
 * Turns T into range-coded symbols and back, with encoder and decoder built as mirror images. Both
 * entry points reset the bit models, then WithMethod hands the coding loop a method object, either
 * with the word's fields as constants or with fields read at run time. Encode groups T into bytes
 * with repeat counts and passes each to SymbolEncoder; Decode asks SymbolDecoder for the same
 * pairs and expands them. The two sides share no state but the stream, so models, move-to-front
 * list and previous byte have to start equal and change in the same order on both.
 */
#include "codec/coding_models.h"

#include <algorithm>
#include <cstring>

#include "codec/adapted_bit_models.h"
#include "codec/method_word.h"
#include "platform/vml_exception.h"

namespace {

const uint32_t kProgressInterval = 65536;

// The list is a permutation of the 256 byte values, starting as the identity. Both coders keep
// one, and it has to change identically on both sides for positions to mean the same bytes.
class MoveToFrontList {
public:
    MoveToFrontList() {
        for (uint32_t i = 0; i < 256; ++i) values_[i] = static_cast<uint8_t>(i);
    }
    uint32_t PositionOf(uint32_t value) const {
        // The search needs no bound: every value below 256 is somewhere in the list. A larger
        // value would run off its end.
        uint32_t j = 0;
        while (values_[j] != value) ++j;
        return j;
    }
    uint32_t At(uint32_t j) const { return values_[j]; }
    void MoveToFront(uint32_t j) {
        const uint8_t value = values_[j];
        // The ranges overlap, hence memmove. With 0,1,2,3 in front and j = 2 the list becomes
        // 2,0,1,3; j = 0 moves nothing.
        std::memmove(values_ + 1, values_, j);
        values_[0] = value;
    }

private:
    uint8_t values_[256];
};

void ResetModels(CodingModelTables* models, const MethodFields& fields) {
    ResetBitModels(models->order0Symbols, 256);
    ResetBitModels(models->order0Runs, 32);
    // Skipped order-1 models keep what an earlier block left in them, so this test has to hold for
    // every word with a nonzero symbol or run weight, the case in which Put and Get index them.
    if (fields.UsesOrder1()) {
        ResetBitModels(models->order1Symbols, 256 * 256);
        ResetBitModels(models->order1Runs, 256 * 32);
    }
}

// The fields of a method word as the coding loops read them: decoded at run
// time for any word, or fixed at compile time for the words the compressor
// chooses, so that their shifts and weights become constants.
class RuntimeMethod {
public:
    explicit RuntimeMethod(uint32_t word) : f_(MethodFields::FromWord(word)) {}
    bool MoveToFront() const { return f_.moveToFront; }
    bool RunLengths() const { return f_.runLengths; }
    unsigned SymbolWeight() const { return f_.symbolWeight; }
    unsigned RunWeight() const { return f_.runWeight; }
    unsigned Order0SymbolShift() const { return f_.order0SymbolShift; }
    unsigned Order0RunShift() const { return f_.order0RunShift; }
    unsigned Order1SymbolShift() const { return f_.order1SymbolShift; }
    unsigned Order1RunShift() const { return f_.order1RunShift; }
    // No adaptation tables: the models adapt by computing.
    const BitModel* Order0SymbolAdaptation() const { return nullptr; }
    const BitModel* Order1SymbolAdaptation() const { return nullptr; }

private:
    const MethodFields f_;
};

// The bit positions have to agree with MethodFields::FromWord, which reads the same words
// elsewhere. For example, 0x00203050 gives symbol weight 2, order-0 symbol shift 3 and order-1
// symbol shift 5, with neither move-to-front nor run lengths.
template <uint32_t kWord>
class ConstantMethod {
public:
    constexpr bool MoveToFront() const { return (kWord >> 28) & 1u; }
    constexpr bool RunLengths() const { return (kWord >> 24) & 1u; }
    constexpr unsigned SymbolWeight() const { return (kWord >> 20) & 15u; }
    constexpr unsigned RunWeight() const { return (kWord >> 16) & 15u; }
    constexpr unsigned Order0SymbolShift() const { return (kWord >> 12) & 15u; }
    constexpr unsigned Order0RunShift() const { return (kWord >> 8) & 15u; }
    constexpr unsigned Order1SymbolShift() const { return (kWord >> 4) & 15u; }
    constexpr unsigned Order1RunShift() const { return kWord & 15u; }
    const BitModel* Order0SymbolAdaptation() const { return AdaptedBitModelTable<(kWord >> 12) & 15u>(); }
    const BitModel* Order1SymbolAdaptation() const { return AdaptedBitModelTable<(kWord >> 4) & 15u>(); }
};

// Codes one symbol (a byte and, with run lengths, its repeat count) with the
// models the word selects; the previous byte picks the order-1 models.
template <typename Method>
class SymbolEncoder {
public:
    SymbolEncoder(RangeCoder* coder, const Method& method, CodingModelTables* models)
        : coder_(coder), m_(method), models_(models) {}

    void Put(uint32_t value, uint32_t repeats) {
        uint32_t symbol = value;
        uint32_t position = 0;
        if (m_.MoveToFront()) {
            position = list_.PositionOf(value);
            // With run lengths, neighbouring symbols differ, so after the first one the byte is
            // never at position 0 and positions 1 to 255 become 0 to 254. Only a first byte of 0
            // is found at position 0; it wraps to 255, which the decoder wraps back.
            symbol = (position - (m_.RunLengths() ? 1u : 0u)) & 0xFFu;
        }
        if (m_.SymbolWeight() == 0) {
            // Weight 0 means order 0 alone: the order-1 models are neither read nor adapted.
            coder_->EncodeSymbol(models_->order0Symbols, symbol, m_.Order0SymbolShift());
        } else if (m_.Order0SymbolAdaptation() != nullptr && m_.Order1SymbolAdaptation() != nullptr) {
            // Taken for the compile-time words that supply tables. The decoder computes its
            // adaptation for the same words, so the tables have to give the very values the
            // computed path would.
            coder_->EncodeSymbolMixed(models_->order0Symbols, models_->order1Symbols + previous_ * 256,
                                      symbol, m_.Order0SymbolShift(), m_.Order1SymbolShift(),
                                      m_.SymbolWeight(), m_.Order0SymbolAdaptation(),
                                      m_.Order1SymbolAdaptation());
        } else {
            coder_->EncodeSymbolMixed(models_->order0Symbols, models_->order1Symbols + previous_ * 256,
                                      symbol, m_.Order0SymbolShift(), m_.Order1SymbolShift(),
                                      m_.SymbolWeight());
        }
        if (m_.RunLengths()) {
            if (m_.RunWeight() == 0) {
                coder_->EncodeCount(models_->order0Runs, repeats, m_.Order0RunShift());
            } else {
                // The context is still the byte before this symbol, not the one just coded,
                // because previous_ changes only at the end.
                coder_->EncodeCountMixed(models_->order0Runs, models_->order1Runs + previous_ * 32,
                                         repeats, m_.Order0RunShift(), m_.Order1RunShift(),
                                         m_.RunWeight());
            }
        }
        if (m_.MoveToFront()) list_.MoveToFront(position);
        // The context is the byte itself, not its move-to-front symbol. It changes after the count
        // is coded; moving this up would select other count models than the decoder does.
        previous_ = value;
    }

private:
    RangeCoder* coder_;
    const Method m_;
    CodingModelTables* models_;
    MoveToFrontList list_;
    uint32_t previous_ = 0;
};

// Repeats the steps of SymbolEncoder in the same order, symbol first and then count, with the same
// choice of models. A change to one class needs its counterpart in the other.
template <typename Method>
class SymbolDecoder {
public:
    SymbolDecoder(RangeDecoder* decoder, const Method& method, CodingModelTables* models)
        : decoder_(decoder), m_(method), models_(models) {}

    // Returns the byte; repeats receives its repeat count (0 without run
    // lengths).
    uint32_t Get(uint32_t* repeats) {
        uint32_t symbol;
        if (m_.SymbolWeight() == 0) {
            symbol = decoder_->DecodeSymbol(models_->order0Symbols, m_.Order0SymbolShift());
        } else {
            symbol = decoder_->DecodeSymbolMixed(models_->order0Symbols,
                                                 models_->order1Symbols + previous_ * 256,
                                                 m_.Order0SymbolShift(), m_.Order1SymbolShift(),
                                                 m_.SymbolWeight());
        }
        *repeats = 0;
        if (m_.RunLengths()) {
            if (m_.RunWeight() == 0) {
                *repeats = decoder_->DecodeCount(models_->order0Runs, m_.Order0RunShift());
            } else {
                *repeats = decoder_->DecodeCountMixed(models_->order0Runs,
                                                      models_->order1Runs + previous_ * 32,
                                                      m_.Order0RunShift(), m_.Order1RunShift(),
                                                      m_.RunWeight());
            }
        }
        uint32_t value = symbol;
        if (m_.MoveToFront()) {
            // Undoes the encoder's shift by one: symbol 0 is position 1, and 255 wraps to position
            // 0.
            const uint32_t position = (symbol + (m_.RunLengths() ? 1u : 0u)) & 0xFFu;
            value = list_.At(position);
            list_.MoveToFront(position);
        }
        previous_ = value;
        return value;
    }

private:
    RangeDecoder* decoder_;
    const Method m_;
    CodingModelTables* models_;
    MoveToFrontList list_;
    uint32_t previous_ = 0;
};

template <typename Method>
bool Encode(const Method& method, const uint8_t* lastColumn, uint32_t length, CodingModelTables* models,
            MemoryStream* main, BlockProgressCounter* progress) {
    RangeCoder coder;
    coder.StartEncoding(main);
    SymbolEncoder<Method> symbols(&coder, method, models);
    uint32_t value = lastColumn[0];
    uint32_t repeats = 0;
    // Put runs one symbol behind the scan, since a run's count is known only when the next byte
    // differs. For a, a, a, b the loop puts a with 2 repeats, and the call after it puts b with 0.
    for (uint32_t p = 1; p < length; ++p) {
        const uint32_t x = lastColumn[p];
        if (x == value) ++repeats;
        // Without run lengths every byte is put on its own; repeats may then be 1, but Put ignores
        // it.
        if (!method.RunLengths() || x != value) {
            symbols.Put(value, repeats);
            value = x;
            repeats = 0;
        }
        if (p % kProgressInterval == 0) progress->Step();
    }
    symbols.Put(value, repeats);
    coder.FinishEncoding();
    // Asked after FinishEncoding, so that a failure while finishing is reported too.
    return !coder.Failed();
}

// Restrict: no byte written to output is one of the decoder's registers,
// which then stay in registers from symbol to symbol.
#if defined(__GNUC__)
#define ZRK_RESTRICT __restrict__
#else
#define ZRK_RESTRICT
#endif

template <typename Method>
void Decode(const Method& method, MemoryStream* main, uint32_t length, CodingModelTables* models,
            uint8_t* ZRK_RESTRICT output, BlockProgressCounter* progress) {
    RangeDecoder decoder;
    decoder.StartDecoding(main);
    SymbolDecoder<Method> symbols(&decoder, method, models);
    uint32_t written = 0;
    uint32_t threshold = kProgressInterval;
    while (written < length) {
        // Progress is reported after the symbol that passes the threshold;
        // up to there the loop tests one bound only.
        const uint32_t pause = std::min(length, threshold + 1);
        // written is below length on entry, so there is always a symbol to decode, even when a
        // long run has already passed pause.
        do {
            uint32_t repeats;
            const uint32_t value = symbols.Get(&repeats);
            // A symbol stands for repeats + 1 bytes. With 3 bytes missing, 2 repeats fit and 3
            // raise. The test comes before the memset, which would otherwise write past output,
            // and the subtraction cannot wrap as written is below length.
            if (method.RunLengths() && repeats >= length - written) throw VmlException(kVmlReadFailure);
            if (repeats == 0) {
                output[written++] = static_cast<uint8_t>(value);
            } else {
                std::memset(output + written, static_cast<int>(value), repeats + 1);
                written += repeats + 1;
            }
        } while (written < pause);
        // False when the loop stopped at length first. For 70000 bytes without runs, the first
        // round stops at 65537 and steps; the second stops at 70000, below the next threshold of
        // 131072, and does not.
        if (written > threshold) {
            threshold += kProgressInterval;
            progress->Step();
        }
    }
}

// The words the compressor chooses, without the noise flag, which does not
// change the coding.
const uint32_t kChosenRunLengthWord = kFixedMethodWord;
// This word and the three below set only the symbol weight and the two symbol shifts: weight 2
// with shifts 2 and 4 here.
const uint32_t kChosenMiddleWord = 0x00202040u;
const uint32_t kChosenLowRunWord = 0x00203050u;
const uint32_t kChosenHighRunWord = 0x00201030u;
const uint32_t kChosenSkewedWord = 0x00301030u;

// Calls run with the method of word: fixed at compile time when word is one
// of the listed words, read at run time otherwise.
template <uint32_t kFirst, uint32_t... kRest, typename Run>
auto WithMethodAmong(uint32_t word, Run run) {
    // The noise flag is masked out of word only, so a listed word that carried it would never
    // match. The list affects speed alone as long as ConstantMethod and RuntimeMethod read the
    // same fields.
    if ((word & ~kNoiseFlag) == kFirst) return run(ConstantMethod<kFirst>());
    if constexpr (sizeof...(kRest) > 0) {
        return WithMethodAmong<kRest...>(word, run);
    } else {
        // The end of the list. run has to return the same type for every method, since the return
        // type is deduced from all branches.
        return run(RuntimeMethod(word));
    }
}

template <typename Run>
auto WithMethod(uint32_t word, Run run) {
    return WithMethodAmong<kChosenRunLengthWord, kChosenMiddleWord, kChosenLowRunWord, kChosenHighRunWord,
                           kChosenSkewedWord>(word, run);
}

}  // namespace

bool EncodeTransformOutput(const uint8_t* lastColumn, uint32_t length, uint32_t word,
                           CodingModelTables* models, MemoryStream* main,
                           BlockProgressCounter* progress) {
    ResetModels(models, MethodFields::FromWord(word));
    return WithMethod(word, [&](const auto& method) {
        return Encode(method, lastColumn, length, models, main, progress);
    });
}

void DecodeTransformOutput(MemoryStream* main, uint32_t length, uint32_t word,
                           CodingModelTables* models, uint8_t* output, BlockProgressCounter* progress) {
    const MethodFields fields = MethodFields::FromWord(word);
    // Checked before any table or output byte is touched, as the word comes with the data to be
    // decoded.
    if (!fields.IsDecodable()) throw VmlException(kVmlReadFailure);
    ResetModels(models, fields);
    WithMethod(word, [&](const auto& method) { Decode(method, main, length, models, output, progress); });
}
