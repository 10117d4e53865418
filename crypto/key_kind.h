// The kind of key a user protects an archive with: none, a password, or a
// key file (whose key text ReadKeyFile gives, crypto/key_file.h). It is the
// user's choice, stored with the settings and asked for by the
// self-extractor; the archive itself keeps only whether it is encrypted.
#pragma once

enum CryptoType : int {
    kCryptoNone = 0,
    kCryptoPassword = 1,
    kCryptoKeyFile = 2,
};
