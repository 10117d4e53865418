#include "stub/stub_marker.h"

#include <vector>

#include "archive/self_extract_format.h"
#include "platform/file_stream.h"
#include "platform/stream_reading.h"

bool LoadStubMarker(const std::string& path, StubMarker* marker) {
    uint32_t markerOffset = 0;
    const uint32_t archiveStart = FindSelfExtractArchive(path, &markerOffset);
    if (archiveStart == 0) return false;
    // The search has checked the block's length and CRC; read it once more
    // for its entries.
    const uint32_t length = archiveStart - markerOffset;
    std::vector<uint8_t> block(length, 0);
    FileStream file;
    if (!file.OpenRead(path) || !file.Seek(markerOffset) || !ReadFully(file, block.data(), length)) {
        return false;
    }
    marker->archiveStart = archiveStart;
    ReadStubOptions(block.data(), length, &marker->options);
    return true;
}
