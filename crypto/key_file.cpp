#include "crypto/key_file.h"

#include <vector>

#include "crypto/sha1.h"
#include "platform/file_info.h"
#include "platform/file_stream.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"

namespace {

const uint32_t kKeyFilePiece = 65536;

}  // namespace

// A key file that cannot be read to its end fails like one that cannot be
// opened: hashing only what could be read would key an archive with a text
// the whole file never gives again.
KeyFileStatus ReadKeyFile(const std::string& path, std::string* keyText) {
    FileStream file;
    if (!file.OpenRead(path)) return kKeyFileUnreadable;
    const uint64_t size = file.GetSize();

    std::vector<uint8_t> piece(kKeyFilePiece);
    Sha1 hash;
    uint64_t total = 0;
    for (;;) {
        uint32_t got = file.Read(piece.data(), kKeyFilePiece);
        if (got == 0) break;
        hash.Update(piece.data(), got);
        total += got;
    }
    file.Close();
    if (total != size) return kKeyFileUnreadable;

    hash.Finish();
    *keyText = hash.HexDigest();
    return total == 0 ? kKeyFileEmpty : kKeyFileRead;
}

bool IsAcceptableKeyFile(const std::string& path) {
    uint32_t attributes = 0;
    if (path.empty() || !PathExists(path) || !GetPathAttributes(path, &attributes)) return false;
    return (attributes & (kAttributeDirectory | kAttributeTemporary)) == 0;
}
