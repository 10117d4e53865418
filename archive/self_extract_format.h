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

// Entry id of each self-extract option flag 0..6.
extern const uint16_t kSelfExtractEntryIds[kSelfExtractFlagCount];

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
