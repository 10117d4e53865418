/*
 * Writes the "ZRKS" marker block that joins a stub program to its archive, and finds and reads
 * such blocks again. On the writing side the block is sized, filled and sealed with a CRC-32, then
 * appended to the stub. On the reading side a scan for the tag gives candidates, and one is
 * accepted only when its length fits and its CRC matches; the archive starts where that block
 * ends. Reading the option entries is a separate step that checks bounds but not the CRC.
 */
#include "archive/self_extract_format.h"

#include <cstring>

#include "archive/archive_format.h"
#include "crypto/crc32.h"
#include "platform/file_stream.h"
#include "platform/stream_reading.h"

const uint16_t kSelfExtractEntryIds[kSelfExtractFlagCount] = {
    kEntryHideWindow, kEntryWindowTitle, kEntryPickerCaption,      kEntryPickerPrompt,
    kEntryOpenFile,   kEntryRunCommand,  kEntryTemporaryExtraction};

static const uint32_t kMarkerEntriesStart = 12;  // behind tag, block length, entry count
static const uint32_t kMarkerCrcSize = 4;
static const uint32_t kEntryHeadSize = 4;        // id, text length

static bool FlagHasText(int flag) { return flag != 0 && flag != 6; }

// Works in two passes over the flags, one for the size and one for the bytes; both must pick the
// same flags and texts, or the writes would miss the allocated length. `marker` is untouched on
// failure. Flag 1 alone with the text "Hi" gives 16 + 4 + 2 = 22 bytes: the entry at 12 to 17, the
// CRC at 18 to 21.
bool BuildSelfExtractMarker(int optionsOn, const int* flags, const std::string* texts,
                            std::vector<uint8_t>* marker) {
    uint32_t length = kMarkerFixedSize;
    uint32_t count = 0;
    if (optionsOn) {
        for (int f = 0; f < kSelfExtractFlagCount; ++f) {
            if (flags[f] != 1) continue;
            const size_t textLength = FlagHasText(f) ? texts[f].size() : 0;
            if (textLength > 0xFFFF) return false;
            length += kEntryHeadSize + static_cast<uint32_t>(textLength);
            ++count;
        }
    }
    marker->assign(length, 0);
    uint8_t* block = marker->data();
    std::memcpy(block, "ZRKS", 4);
    PutU32(block + 4, length);
    PutU32(block + 8, count);
    size_t at = kMarkerEntriesStart;
    if (optionsOn) {
        for (int f = 0; f < kSelfExtractFlagCount; ++f) {
            if (flags[f] != 1) continue;
            const std::string empty;
            const std::string& text = FlagHasText(f) ? texts[f] : empty;
            PutU16(block + at, kSelfExtractEntryIds[f]);
            PutU16(block + at + 2, static_cast<uint16_t>(text.size()));
            std::memcpy(block + at + kEntryHeadSize, text.data(), text.size());
            at += kEntryHeadSize + text.size();
        }
    }
    Crc32 crc;
    // Comes last because the CRC covers everything before it, the tag, length and count included.
    PutU32(block + length - 4, crc.Compute(block, length - 4));
    return true;
}

bool BuildSelfExtractPrefix(const uint8_t* stub, uint32_t stubSize, int optionsOn, const int* flags,
                            const std::string* texts, std::vector<uint8_t>* prefix) {
    if (stub == nullptr || stubSize == 0) return false;
    std::vector<uint8_t> marker;
    if (!BuildSelfExtractMarker(optionsOn, flags, texts, &marker)) return false;
    prefix->assign(stub, stub + stubSize);
    prefix->insert(prefix->end(), marker.begin(), marker.end());
    return true;
}

bool ReadSelfExtractEntries(const uint8_t* block, uint32_t length,
                            std::vector<SelfExtractEntry>* entries) {
    entries->clear();
    // Shorter blocks would make the count read run past the end and `end` wrap around.
    if (length < kMarkerFixedSize) return false;
    const uint32_t count = GetU32(block + 8);
    const uint32_t end = length - kMarkerCrcSize;
    uint32_t at = kMarkerEntriesStart;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` never passes `end`, so the unsigned difference cannot wrap. With a 22-byte block,
        // `end` is 18: 6 bytes are left for the head at 12, then 2 for the text at 16.
        if (end - at < kEntryHeadSize) return false;
        SelfExtractEntry entry;
        entry.id = GetU16(block + at);
        const uint32_t textLength = GetU16(block + at + 2);
        at += kEntryHeadSize;
        if (end - at < textLength) return false;
        entry.text.assign(reinterpret_cast<const char*>(block + at), textLength);
        at += textLength;
        entries->push_back(entry);
    }
    return true;
}

// True when the `length` bytes at `offset` of the file end with the CRC-32 of
// the bytes before it.
static bool MarkerCrcMatches(FileStream& file, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> block(length);
    if (!file.Seek(offset) || !ReadFully(file, block.data(), length)) return false;
    Crc32 crc;
    return crc.Compute(block.data(), length - 4) == GetU32(block.data() + length - 4);
}

uint32_t FindSelfExtractArchive(const std::string& path, uint32_t* markerOffset) {
    FileStream file;
    if (!file.OpenRead(path)) return 0;
    const uint32_t fileSize = static_cast<uint32_t>(file.GetSize());
    const uint32_t window = fileSize < kMarkerSearchWindow ? fileSize : kMarkerSearchWindow;
    if (window < 4) return 0;
    std::vector<uint8_t> head(window);
    if (!ReadFully(file, head.data(), window)) return 0;
    // Only the tag and the length must lie in the window; the rest of the block is read from the
    // file and may reach beyond it.
    for (uint32_t i = 0; i + 8 <= window; ++i) {
        if (std::memcmp(head.data() + i, "ZRKS", 4) != 0) continue;
        const uint32_t length = GetU32(head.data() + i + 4);
        // A length that does not fit behind the tag is a chance occurrence.
        if (length < kMarkerFixedSize || length >= fileSize || length > fileSize - i) continue;
        if (MarkerCrcMatches(file, i, length)) {
            if (markerOffset) *markerOffset = i;
            // At least 16, so 0 stays free to mean that nothing was found.
            return i + length;
        }
    }
    return 0;
}

bool LocateArchiveStart(const std::string& path, uint32_t* archiveStart) {
    FileStream file;
    if (!file.OpenRead(path)) return false;
    uint8_t magic[3] = {0, 0, 0};
    // The plain test goes first, so a file with "ZRK" at its start is never searched for a marker.
    const bool plain = file.Read(magic, 3) == 3 && std::memcmp(magic, "ZRK", 3) == 0;
    file.Close();
    *archiveStart = plain ? 0 : FindSelfExtractArchive(path);
    return plain || *archiveStart != 0;
}

bool BeginsLikeArchive(const uint8_t* head, size_t length) {
    if (length >= 3 && std::memcmp(head, "ZRK", 3) == 0) return true;
    Crc32 crc;
    // Works on memory alone, so a block that runs past `length` is passed over. With 100 bytes the
    // last position tried is 84.
    for (size_t i = 0; i + kMarkerFixedSize <= length; ++i) {
        if (std::memcmp(head + i, "ZRKS", 4) != 0) continue;
        const uint32_t blockLength = GetU32(head + i + 4);
        if (blockLength < kMarkerFixedSize || blockLength > length - i) continue;
        if (crc.Compute(head + i, blockLength - 4) == GetU32(head + i + blockLength - 4)) return true;
    }
    return false;
}
