// The pieces an archive written by hand is made of, laid out as the format
// has them: stored and coded blocks, the header block over a directory body
// with its CRC (encrypted with the key's directory key when asked), and the
// lead record in front of the data area and the header block. The hostile
// shapes, the reader's fixtures and the fuzz recipes all build from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "test_content.h"

// A stored block: "ZRB0", the length, the bytes.
void AppendStoredBlock(Bytes& out, const uint8_t* piece, uint32_t length);
// The block container of a piece of at most 1 MiB as the codec writes it.
void AppendCodedBlock(Bytes& out, const uint8_t* piece, uint32_t length);
// The coded blocks of `content` cut into 1 MiB pieces.
Bytes CompressToBlocks(const Bytes& content);

// Encrypts the bytes from `from` on with the keystream of `key` as given
// (a derived key: StreamKey, EntryKey, DirectoryKey).
void EncryptFrom(Bytes& bytes, size_t from, const std::string& key);

// The header block of a plain or compressed directory body: the fixed part
// with `flags` (and kHeaderEncrypted when `encrypt`), the body, the CRC over
// the plaintext; encrypted behind its first 16 bytes with the directory key
// of `password` when `encrypt`.
Bytes HeaderBlockOf(uint32_t flags, uint64_t entryCount, const Bytes& body, bool encrypt,
                    const std::string& password);

// The archive: a lead record that points behind `data`, the data area and
// the header block.
Bytes AssembleArchive(const Bytes& data, const Bytes& headerBlock);
