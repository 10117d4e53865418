// The container of a self-extracting executable: the stub program's bytes,
// then the "ZRKS" marker block (its length, option entries and a CRC-32),
// then the archive, whose archive start is right behind the marker block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const uint32_t kMarkerFixedSize = 16;          // tag, length, count, CRC
const uint32_t kMarkerSearchWindow = 1048576;  // the marker block starts in the first MiB
const int kSelfExtractFlagCount = 7;

// Entry ids of the marker block, one for each self-extract option flag.
enum SelfExtractEntryId : uint16_t {
    kEntryHideWindow = 0x0001,           // flag 0, no text
    kEntryWindowTitle = 0x0002,          // flag 1
    kEntryPickerCaption = 0x0011,        // flag 2
    kEntryPickerPrompt = 0x0012,         // flag 3
    kEntryOpenFile = 0x0021,             // flag 4
    kEntryRunCommand = 0x0031,           // flag 5
    kEntryTemporaryExtraction = 0x0041,  // flag 6, no text
};

// Entry id of each self-extract option flag 0..6.
extern const uint16_t kSelfExtractEntryIds[kSelfExtractFlagCount];

// One option entry of a marker block: its id and its text (a byte string in
// the ANSI code page, empty for the flags without text).
struct SelfExtractEntry {
    uint16_t id = 0;
    std::string text;
};

// The marker block: one entry for each flag whose value is exactly 1, and only
// when optionsOn; flags 0 and 6 carry no text. Texts longer than 65,535 bytes
// cannot be stored: false.
bool BuildSelfExtractMarker(int optionsOn, const int* flags, const std::string* texts,
                            std::vector<uint8_t>* marker);

// The stub's bytes followed by the marker block, ready to be written in front
// of the archive. False when there is no stub (stubSize 0) or the marker
// cannot be built.
bool BuildSelfExtractPrefix(const uint8_t* stub, uint32_t stubSize, int optionsOn, const int* flags,
                            const std::string* texts, std::vector<uint8_t>* prefix);

// Reads the option entries of a whole marker block (tag to CRC, `length`
// bytes, as found and checked by the marker search), in stored order. False
// when the block is shorter than its fixed part or the entries do not fit in
// it; `entries` then holds the entries read before the fault.
bool ReadSelfExtractEntries(const uint8_t* block, uint32_t length,
                            std::vector<SelfExtractEntry>* entries);

// The archive start inside a self-extracting executable (the end of its
// marker block), or 0 when the file holds no valid marker block in its first
// mebibyte. When markerOffset is given it receives the block's position.
uint32_t FindSelfExtractArchive(const std::string& path, uint32_t* markerOffset = nullptr);

// Where the archive in the file at `path` begins: 0 for a file that starts
// with an archive, behind the marker block for a self-extracting
// executable. False when the file can be read but is neither (or cannot be
// read at all).
bool LocateArchiveStart(const std::string& path, uint32_t* archiveStart);

// True when `head`, the first bytes of a file (up to kMarkerSearchWindow of
// them), begins as this program's archives do: with "ZRK" (a lead record or
// a legacy header), or as a self-extracting executable whose marker block
// lies whole within them.
bool BeginsLikeArchive(const uint8_t* head, size_t length);
