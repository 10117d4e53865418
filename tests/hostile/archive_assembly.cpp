/*
 * Builds archive bytes in memory from small pieces: raw data becomes stored or coded blocks, a
 * directory body becomes a header block, and AssembleArchive joins both behind a lead record.
 * HeaderBlockOf encrypts its own result on request, while a data area that is to be encrypted has
 * to go through EncryptFrom before it is assembled. Coded blocks share one codec, allocated on
 * first use.
 */
#include "archive_assembly.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_format.h"
#include "archive/entry_keys.h"
#include "codec/block_codec.h"
#include "crypto/crc32.h"
#include "crypto/keystream_cipher.h"

namespace {

const uint32_t kPiece = 1048576;

BlockCodec& SharedCodec() {
    static BlockCodec codec;
    if (!codec.IsAllocated()) codec.Allocate();
    return codec;
}

}  // namespace

void AppendStoredBlock(Bytes& out, const uint8_t* piece, uint32_t length) {
    uint8_t head[8];
    std::memcpy(head, "ZRB0", 4);
    PutU32(head + 4, length);
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), piece, piece + length);
}

void AppendCodedBlock(Bytes& out, const uint8_t* piece, uint32_t length) {
    Bytes container(length + 8);
    // The buffer allows 8 bytes beyond the piece; only the size the codec reports is kept.
    const uint32_t size = SharedCodec().CompressBlock(container.data(), piece, length);
    out.insert(out.end(), container.begin(), container.begin() + size);
}

Bytes CompressToBlocks(const Bytes& content) {
    Bytes out;
    // Empty content gives no blocks; 2.5 MiB gives pieces of 1048576, 1048576 and 524288 bytes.
    for (size_t at = 0; at < content.size(); at += kPiece) {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(content.size() - at, kPiece));
        AppendCodedBlock(out, content.data() + at, piece);
    }
    return out;
}

void EncryptFrom(Bytes& bytes, size_t from, const std::string& key) {
    KeystreamCipher cipher;
    cipher.SetKey(key);
    if (bytes.size() > from) cipher.Encrypt(bytes.data() + from, bytes.size() - from);
}

Bytes HeaderBlockOf(uint32_t flags, uint64_t entryCount, const Bytes& body, bool encrypt,
                    const std::string& password) {
    HeaderBlock header;
    header.flags = flags | (encrypt ? kHeaderEncrypted : 0);
    header.length = kHeaderFixedSize + body.size();
    header.entryCount = entryCount;
    Bytes block(kHeaderFixedSize);
    WriteHeaderFixed(header, block.data());
    block.insert(block.end(), body.begin(), body.end());
    // The CRC goes in before encryption: it covers the plaintext, and its own field at 20 lies in
    // the range encrypted from byte 16 on.
    PutU32(block.data() + 20, Crc32().Compute(block.data(), block.size()));
    if (encrypt) EncryptFrom(block, 16, DirectoryKey(password));
    return block;
}

Bytes AssembleArchive(const Bytes& data, const Bytes& headerBlock) {
    Bytes archive(kLeadRecordSize);
    LeadRecord lead;
    lead.headerOffset = kLeadRecordSize + data.size();
    WriteLeadRecord(lead, archive.data());
    archive.insert(archive.end(), data.begin(), data.end());
    archive.insert(archive.end(), headerBlock.begin(), headerBlock.end());
    return archive;
}
