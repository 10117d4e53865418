#include "codec/range_coder.h"

void RangeCoder::StartEncoding(MemoryStream* output) {
    output_ = output;
    interval_ = CoderInterval{0, kRangeTop};
    buffer_ = 0;
    pending_ = 0;
    failed_ = false;
}

// Moves the top byte of the low register out: written behind the held-back
// byte when no carry can reach it any more, held back as a pending 0xFF when
// it still might, or written with the arrived carry.
void RangeCoder::ShiftLow() {
    const uint32_t low = interval_.low;
    if (low < 0x7F800000u) {
        PutByte(buffer_);
        for (; pending_ > 0; --pending_) PutByte(0xFF);
        buffer_ = low >> 23;
    } else if (low >= 0x80000000u) {
        PutByte(buffer_ + 1);
        for (; pending_ > 0; --pending_) PutByte(0x00);
        buffer_ = low >> 23;
    } else {
        ++pending_;
    }
    interval_.low = (low & 0x7FFFFFu) << 8;
    interval_.range <<= 8;
}

void RangeCoder::Widen() {
    while (interval_.range <= kRangeBottom) ShiftLow();
}

void RangeCoder::FinishEncoding() {
    Widen();
    const uint32_t low = interval_.low;
    if (low >= 0x80000000u) {
        PutByte(buffer_ + 1);
        for (; pending_ > 0; --pending_) PutByte(0x00);
    } else {
        PutByte(buffer_);
        for (; pending_ > 0; --pending_) PutByte(0xFF);
    }
    PutByte(low >> 23);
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

uint32_t RangeDecoder::ReadPastEnd(MemoryStream* input) {
    uint8_t none = 0;
    input->Read(&none, 1);  // reads nothing and sets the end flag
    return 0;
}
