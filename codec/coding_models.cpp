#include "codec/coding_models.h"

#include <cstring>

#include "codec/method_word.h"
#include "platform/vml_exception.h"

namespace {

const uint32_t kProgressInterval = 65536;

class MoveToFrontList {
public:
    MoveToFrontList() {
        for (uint32_t i = 0; i < 256; ++i) values_[i] = static_cast<uint8_t>(i);
    }
    uint32_t PositionOf(uint32_t value) const {
        uint32_t j = 0;
        while (values_[j] != value) ++j;
        return j;
    }
    uint32_t At(uint32_t j) const { return values_[j]; }
    void MoveToFront(uint32_t j) {
        const uint8_t value = values_[j];
        std::memmove(values_ + 1, values_, j);
        values_[0] = value;
    }

private:
    uint8_t values_[256];
};

void ResetModels(CodingModelTables* models, const MethodFields& fields) {
    ResetBitModels(models->order0Symbols, 256);
    ResetBitModels(models->order0Runs, 32);
    if (fields.UsesOrder1()) {
        ResetBitModels(models->order1Symbols, 256 * 256);
        ResetBitModels(models->order1Runs, 256 * 32);
    }
}

// Codes one symbol (a byte and, with run lengths, its repeat count) with the
// models the word selects; the previous byte picks the order-1 models.
class SymbolEncoder {
public:
    SymbolEncoder(RangeCoder* coder, const MethodFields& fields, CodingModelTables* models)
        : coder_(coder), f_(fields), models_(models) {}

    void Put(uint32_t value, uint32_t repeats) {
        uint32_t symbol = value;
        uint32_t position = 0;
        if (f_.moveToFront) {
            position = list_.PositionOf(value);
            symbol = (position - (f_.runLengths ? 1u : 0u)) & 0xFFu;
        }
        if (f_.symbolWeight == 0) {
            coder_->EncodeSymbol(models_->order0Symbols, symbol, f_.order0SymbolShift);
        } else {
            coder_->EncodeSymbolMixed(models_->order0Symbols, models_->order1Symbols + previous_ * 256,
                                      symbol, f_.order0SymbolShift, f_.order1SymbolShift,
                                      f_.symbolWeight);
        }
        if (f_.runLengths) {
            if (f_.runWeight == 0) {
                coder_->EncodeCount(models_->order0Runs, repeats, f_.order0RunShift);
            } else {
                coder_->EncodeCountMixed(models_->order0Runs, models_->order1Runs + previous_ * 32,
                                         repeats, f_.order0RunShift, f_.order1RunShift,
                                         f_.runWeight);
            }
        }
        if (f_.moveToFront) list_.MoveToFront(position);
        previous_ = value;
    }

private:
    RangeCoder* coder_;
    const MethodFields f_;
    CodingModelTables* models_;
    MoveToFrontList list_;
    uint32_t previous_ = 0;
};

class SymbolDecoder {
public:
    SymbolDecoder(RangeDecoder* decoder, const MethodFields& fields, CodingModelTables* models)
        : decoder_(decoder), f_(fields), models_(models) {}

    // Returns the byte; repeats receives its repeat count (0 without run
    // lengths).
    uint32_t Get(uint32_t* repeats) {
        uint32_t symbol;
        if (f_.symbolWeight == 0) {
            symbol = decoder_->DecodeSymbol(models_->order0Symbols, f_.order0SymbolShift);
        } else {
            symbol = decoder_->DecodeSymbolMixed(models_->order0Symbols,
                                                 models_->order1Symbols + previous_ * 256,
                                                 f_.order0SymbolShift, f_.order1SymbolShift,
                                                 f_.symbolWeight);
        }
        *repeats = 0;
        if (f_.runLengths) {
            if (f_.runWeight == 0) {
                *repeats = decoder_->DecodeCount(models_->order0Runs, f_.order0RunShift);
            } else {
                *repeats = decoder_->DecodeCountMixed(models_->order0Runs,
                                                      models_->order1Runs + previous_ * 32,
                                                      f_.order0RunShift, f_.order1RunShift,
                                                      f_.runWeight);
            }
        }
        uint32_t value = symbol;
        if (f_.moveToFront) {
            const uint32_t position = (symbol + (f_.runLengths ? 1u : 0u)) & 0xFFu;
            value = list_.At(position);
            list_.MoveToFront(position);
        }
        previous_ = value;
        return value;
    }

private:
    RangeDecoder* decoder_;
    const MethodFields f_;
    CodingModelTables* models_;
    MoveToFrontList list_;
    uint32_t previous_ = 0;
};

}  // namespace

bool EncodeTransformOutput(const uint8_t* lastColumn, uint32_t length, uint32_t word,
                           CodingModelTables* models, MemoryStream* main,
                           BlockProgressCounter* progress) {
    const MethodFields fields = MethodFields::FromWord(word);
    ResetModels(models, fields);
    RangeCoder coder;
    coder.StartEncoding(main);
    SymbolEncoder symbols(&coder, fields, models);
    uint32_t value = lastColumn[0];
    uint32_t repeats = 0;
    for (uint32_t p = 1; p < length; ++p) {
        const uint32_t x = lastColumn[p];
        if (x == value) ++repeats;
        if (!fields.runLengths || x != value) {
            symbols.Put(value, repeats);
            value = x;
            repeats = 0;
        }
        if (p % kProgressInterval == 0) progress->Step();
    }
    symbols.Put(value, repeats);
    coder.FinishEncoding();
    return !coder.Failed();
}

void DecodeTransformOutput(MemoryStream* main, uint32_t length, uint32_t word,
                           CodingModelTables* models, uint8_t* output, BlockProgressCounter* progress) {
    const MethodFields fields = MethodFields::FromWord(word);
    if (!fields.IsDecodable()) throw VmlException(kVmlReadFailure);
    ResetModels(models, fields);
    RangeDecoder decoder;
    decoder.StartDecoding(main);
    SymbolDecoder symbols(&decoder, fields, models);
    uint32_t written = 0;
    uint32_t threshold = kProgressInterval;
    while (written < length) {
        uint32_t repeats;
        const uint32_t value = symbols.Get(&repeats);
        if (repeats >= length - written) throw VmlException(kVmlReadFailure);
        std::memset(output + written, static_cast<int>(value), repeats + 1);
        written += repeats + 1;
        if (written > threshold) {
            threshold += kProgressInterval;
            progress->Step();
        }
    }
}
