#include "codec/range_coder.h"

void RangeCoder::StartEncoding(MemoryStream* output) {
    output_ = output;
    low_ = 0;
    range_ = kRangeTop;
    buffer_ = 0;
    pending_ = 0;
    failed_ = false;
}

// Moves the top byte of the low register out: written behind the held-back
// byte when no carry can reach it any more, held back as a pending 0xFF when
// it still might, or written with the arrived carry.
void RangeCoder::ShiftLow() {
    if (low_ < 0x7F800000u) {
        PutByte(buffer_);
        for (; pending_ > 0; --pending_) PutByte(0xFF);
        buffer_ = low_ >> 23;
    } else if (low_ >= 0x80000000u) {
        PutByte(buffer_ + 1);
        for (; pending_ > 0; --pending_) PutByte(0x00);
        buffer_ = low_ >> 23;
    } else {
        ++pending_;
    }
    low_ = (low_ & 0x7FFFFFu) << 8;
    range_ <<= 8;
}

void RangeCoder::ShiftUntilNormal() {
    while (range_ <= kRangeBottom) ShiftLow();
}

void RangeCoder::FinishEncoding() {
    ShiftUntilNormal();
    if (low_ >= 0x80000000u) {
        PutByte(buffer_ + 1);
        for (; pending_ > 0; --pending_) PutByte(0x00);
    } else {
        PutByte(buffer_);
        for (; pending_ > 0; --pending_) PutByte(0xFF);
    }
    PutByte(low_ >> 23);
    for (int i = 0; i < 4; ++i) PutByte(0xFF);
}

void RangeCoder::PutByte(uint32_t byte) {
    if (failed_) return;
    if (output_->current == output_->start + output_->capacity && !output_->Grow()) {
        failed_ = true;
        return;
    }
    *output_->current++ = static_cast<uint8_t>(byte);
}

void RangeDecoder::StartDecoding(MemoryStream* input) {
    input_ = input;
    end_ = input->start + input->capacity;
    NextByte();
    buffer_ = NextByte();
    low_ = buffer_ >> 1;
    range_ = 128;
}

void RangeDecoder::ReadUntilNormal() {
    while (range_ <= kRangeBottom) {
        const uint32_t next = NextByte();
        low_ = (low_ << 8) | ((buffer_ & 1u) << 7) | (next >> 1);
        buffer_ = next;
        range_ <<= 8;
    }
}

uint32_t RangeDecoder::ReadPastEnd() {
    uint8_t none = 0;
    input_->Read(&none, 1);  // reads nothing and sets the end flag
    return 0;
}
