/*
 * Converts block heads between their little-endian bytes and a BlockHead. Reading takes two steps,
 * because the first 8 bytes settle the form and so how many head bytes follow: ReadHeadStart
 * first, then ReadCodedHeadFields for a coded form. Neither step judges the values; CheckHead does
 * that and throws.
 */
#include "codec/block_head.h"

#include <cstring>

#include "codec/block_codec.h"
#include "codec/method_word.h"
#include "platform/vml_exception.h"

namespace {

const char kStoredTag[4] = {'Z', 'R', 'B', '0'};
const char kFixedTag[4] = {'Z', 'R', 'B', '1'};
const char kWordTag[4] = {'Z', 'R', 'B', '2'};

}  // namespace

uint32_t BlockHead::HeadLength() const {
    switch (form) {
        case BlockForm::kFixed: return kFixedHeadLength;
        case BlockForm::kWithWord: return kWordHeadLength;
        default: return kHeadStartLength;
    }
}

uint64_t BlockHead::ContainerLength() const {
    if (form == BlockForm::kStored) return uint64_t(kHeadStartLength) + length;
    return uint64_t(HeadLength()) + mainLength + sideLength;
}

BlockForm FormOfTag(const uint8_t* p) {
    if (std::memcmp(p, kStoredTag, 4) == 0) return BlockForm::kStored;
    if (std::memcmp(p, kFixedTag, 4) == 0) return BlockForm::kFixed;
    if (std::memcmp(p, kWordTag, 4) == 0) return BlockForm::kWithWord;
    return BlockForm::kUnknown;
}

BlockHead ReadHeadStart(const uint8_t* p) {
    BlockHead head;
    head.form = FormOfTag(p);
    head.length = GetU32(p + 4);
    head.word = kFixedMethodWord;
    return head;
}

// Needs head->form from ReadHeadStart: in a fixed head the bytes at offset 24 already belong to
// the main stream, so they must not be read as a method word.
void ReadCodedHeadFields(const uint8_t* p, BlockHead* head) {
    head->sortedLength = GetU32(p + 8);
    head->primaryIndex = GetU32(p + 12);
    head->mainLength = GetU32(p + 16);
    head->sideLength = GetU32(p + 20);
    head->word = head->form == BlockForm::kWithWord ? GetU32(p + 24) : kFixedMethodWord;
}

void CheckHead(const BlockHead& head) {
    bool sound = head.length <= kMaxBlockLength;
    // Stored and unknown forms are checked for length alone, so passing does not mean the tag was
    // known.
    if (head.form == BlockForm::kFixed || head.form == BlockForm::kWithWord) {
        // The 64-bit sum matters here: a fixed head with M = 4294967295 and S = 25 gives
        // 4294967344 and is refused, where 32 bits would wrap to 48.
        sound = sound && head.sortedLength >= 1 && head.sortedLength <= head.length &&
                head.primaryIndex < head.sortedLength &&
                head.ContainerLength() <= kMaxContainerLength;
    }
    if (!sound) throw VmlException(kVmlReadFailure);
}

void WriteHead(const BlockHead& head, uint8_t* p) {
    const char* tag = head.form == BlockForm::kStored  ? kStoredTag
                      : head.form == BlockForm::kFixed ? kFixedTag
                                                       : kWordTag;
    std::memcpy(p, tag, 4);
    PutU32(p + 4, head.length);
    // A stored payload starts at p + 8, so writing further fields would land in it.
    if (head.form == BlockForm::kStored) return;
    PutU32(p + 8, head.sortedLength);
    PutU32(p + 12, head.primaryIndex);
    PutU32(p + 16, head.mainLength);
    PutU32(p + 20, head.sideLength);
    if (head.form == BlockForm::kWithWord) PutU32(p + 24, head.word);
}
