// Constants of the archive format's cipher, defined here and nowhere else.
// Every archive ever written depends on them: changing any of them makes every
// existing protected archive unreadable. Never change them.
#pragma once

#include <cstdint>

// The generator seed Reset uses and SetKey mixes the key into.
const uint32_t kCipherSeed = 0x7A3D5C19u;
// 17 ASCII bytes + terminator: the key used for an empty key text.
extern const char kCheckText[18];
// 6 ASCII characters appended to the key text to key the directory. The
// characters '<', '>' and '?' cannot occur in a Windows file name, so no
// entry's stored name can equal it and share the directory's keystream.
extern const char kHeaderSuffix[7];
