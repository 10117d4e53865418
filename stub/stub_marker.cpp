#include "stub/stub_marker.h"

#include <cstring>
#include <vector>

#include "archive/self_extract_format.h"
#include "crypto/crc32.h"
#include "platform/file_stream.h"

static const uint32_t kSearchWindow = 1048576;
static const uint32_t kSmallestBlock = 16;

static uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

static bool ReadAt(FileStream& file, uint32_t position, uint32_t count, std::vector<uint8_t>* bytes) {
    bytes->assign(count, 0);
    return file.Seek(position) && file.Read(bytes->data(), count) == count;
}

// The block that ends where the archive starts: its tag, its length field
// equal to its distance from the archive start, and its CRC.
static bool ReadBlockEndingAt(FileStream& file, uint32_t archiveStart, std::vector<uint8_t>* block) {
    std::vector<uint8_t> head;
    const uint32_t searched = archiveStart < kSearchWindow ? archiveStart : kSearchWindow;
    if (!ReadAt(file, 0, searched, &head)) return false;
    const Crc32 crc;
    for (uint32_t at = 0; at + 8 <= searched && archiveStart - at >= kSmallestBlock; ++at) {
        if (std::memcmp(&head[at], "ZRKS", 4) != 0) continue;
        const uint32_t length = ReadU32(&head[at + 4]);
        if (length != archiveStart - at) continue;
        if (!ReadAt(file, at, length, block)) return false;
        if (crc.Compute(block->data(), length - 4) == ReadU32(block->data() + length - 4)) return true;
    }
    return false;
}

bool LoadStubMarker(const std::string& path, StubMarker* marker) {
    const uint32_t archiveStart = FindSelfExtractArchive(path);
    if (archiveStart == 0) return false;
    FileStream file;
    if (!file.OpenRead(path)) return false;
    std::vector<uint8_t> block;
    if (!ReadBlockEndingAt(file, archiveStart, &block)) return false;
    marker->archiveStart = archiveStart;
    ReadStubOptions(block.data(), static_cast<uint32_t>(block.size()), &marker->options);
    return true;
}
