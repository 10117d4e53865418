// Constants of the archive format's cipher. Every archive ever written depends
// on them: changing any of them makes every existing protected archive
// unreadable. Never change them.
#pragma once

#include <cstdint>

const uint32_t kCipherSeed = /* chosen once */ 0;          // filled in by crypto
extern const char kCheckText[18];    // 17 ASCII bytes + terminator: the key used for an empty key text
extern const char kHeaderSuffix[7];  // 6 ASCII characters appended to key the directory
