/*
 * Turns fuzz input into the bytes of an archive. A Recipe hands the input out from the front: one
 * byte selects the shape, the chosen builder reads its numbers, and Rest() then gives the
 * remaining bytes as raw material. Two builders lay out a directory body, one of them a data area
 * too, and join them through Archive; the third shape skips that step. Each read moves the
 * recipe's position, so adding or reordering reads changes what an existing input builds.
 */
#include "archive_shapes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/archive_format.h"
#include "archive/entry_keys.h"
#include "archive_assembly.h"
#include "hostile_archives.h"

namespace {

const uint32_t kMebibyte = 1048576;
// The key the fuzz target tries first.
const char kShapeKey[] = "fuzz";

// Takes the recipe's numbers from the front; zeros once it runs out.
class Recipe {
public:
    // Keeps only the pointer, so the input must outlive the recipe; Rest() returns a copy.
    Recipe(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint32_t Word() { return Byte() | (Byte() << 8) | (Byte() << 16) | (Byte() << 24); }
    // The bytes not taken yet.
    Bytes Rest() const { return Bytes(data_ + std::min(position_, size_), data_ + size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The data goes in as given: a caller that wants it encrypted does that first.
Bytes Archive(const Bytes& data, uint32_t flags, uint32_t count, const Bytes& body, bool encrypt) {
    return AssembleArchive(data, HeaderBlockOf(flags, count, body, encrypt, kShapeKey));
}

Bytes CandidateTags(Recipe& recipe) {
    const bool encrypt = (recipe.Byte() & 1) != 0;
    // 4 to 64. At least 4 keeps the pick byte at + 4 beyond the 8 bytes written in the previous
    // round, so it is still recipe material.
    const uint32_t stride = 4 + recipe.Byte() % 61;
    const uint32_t goodBlocks = recipe.Byte() % 3;
    const uint32_t lastLength = 1 + recipe.Word() % 70000;
    const uint32_t claimed = recipe.Word() % (2 * kMebibyte);  // the damaged part's unpacked bytes
    const uint32_t lengths[] = {0, 1, kMebibyte, lastLength, kMebibyte + 1, recipe.Word()};
    Bytes damaged = recipe.Rest();
    if (damaged.size() > 256 * 1024) damaged.resize(256 * 1024);
    static const char* const kTags[] = {"ZRB0", "ZRB1", "ZRB2"};
    for (size_t at = 0, k = 0; at + 8 <= damaged.size(); at += stride, ++k) {
        const uint8_t pick = damaged[at + 4];
        std::memcpy(damaged.data() + at, kTags[pick % 3], 4);
        // A pick of 13 gives tag 13 % 3 = 1, "ZRB1", and length index (13 >> 2) % 6 = 3,
        // lastLength. With a stride below 8 the next tag overwrites part of this length.
        PutU32(damaged.data() + at + 4, lengths[(pick >> 2) % 6]);
    }
    Bytes data = damaged;
    uint64_t stream = claimed;
    Bytes piece(kMebibyte, 0x5A);
    for (uint32_t b = 0; b < goodBlocks; ++b) {
        const uint32_t length = b + 1 == goodBlocks ? lastLength : kMebibyte;
        AppendStoredBlock(data, piece.data(), length);
        stream += length;
    }
    if (encrypt) EncryptFrom(data, 0, StreamKey(kShapeKey));
    // Two entries share the stream; CRCs need not match.
    Bytes body(2 * kEntryRecordSize);
    EntryRecord first;
    first.unpackedSize = stream / 2;
    EntryRecord second;
    // The second entry takes the odd byte, so both sizes add up to the stream: 7 splits into 3 and
    // 4.
    second.unpackedSize = stream - stream / 2;
    WriteEntryRecord(first, body.data());
    WriteEntryRecord(second, body.data() + kEntryRecordSize);
    AppendStoredName(body, "a");
    AppendStoredName(body, "d\\b");
    const uint32_t flags = kHeaderSolid | kHeaderFilesCompressed | (encrypt ? kHeaderFilesEncrypted : 0);
    return Archive(data, flags, 2, body, encrypt);
}

Bytes ExpandingDirectory(Recipe& recipe) {
    const uint32_t copies = 1 + recipe.Byte() % 8;
    // 0 to copies, hence the loop's extra round: with 2 copies, 0 puts the stored block before the
    // zeros and 2 puts it after them.
    const uint32_t storedAt = recipe.Byte() % (copies + 1);
    const uint32_t count = recipe.Word() % 200000;
    const uint64_t plainLength = recipe.Word() % (static_cast<uint64_t>(copies + 1) * kMebibyte + 1);
    Bytes material = recipe.Rest();
    if (material.size() > kMebibyte) material.resize(kMebibyte);
    Bytes body(8);
    PutU64(body.data(), plainLength);
    const Bytes& zeros = ZeroMebibyteBlock();
    for (uint32_t i = 0; i <= copies; ++i) {
        if (i == storedAt) AppendStoredBlock(body, material.data(), static_cast<uint32_t>(material.size()));
        if (i < copies) body.insert(body.end(), zeros.begin(), zeros.end());
    }
    return Archive(Bytes(), kHeaderBodyCompressed | kHeaderFilesCompressed, count, body, false);
}

}  // namespace

// An empty input reads as zeros and so builds shape 0.
std::vector<uint8_t> BuildArchiveShape(const uint8_t* data, size_t size) {
    Recipe recipe(data, size);
    switch (recipe.Byte() % 3) {
    case 0:
        return CandidateTags(recipe);
    case 1:
        return ExpandingDirectory(recipe);
    default:
        return recipe.Rest();
    }
}
