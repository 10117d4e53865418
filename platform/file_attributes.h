// The attribute bits of a file or folder, as Windows defines them; archives
// store them unchanged and the POSIX side maps its modes onto them.
#pragma once

#include <cstdint>

const uint32_t kAttributeReadOnly = 0x01;
const uint32_t kAttributeHidden = 0x02;
const uint32_t kAttributeSystem = 0x04;
const uint32_t kAttributeDirectory = 0x10;
const uint32_t kAttributeArchive = 0x20;
const uint32_t kAttributeNormal = 0x80;
const uint32_t kAttributeTemporary = 0x100;

// Whether `attributes` are a folder's (a folder entry, in an archive).
inline bool IsFolderAttributes(uint32_t attributes) { return (attributes & kAttributeDirectory) != 0; }
