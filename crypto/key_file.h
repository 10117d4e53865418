// The key text of a key file: the file read to its end in pieces of 64 KiB,
// hashed with SHA-1, rendered as 40 hex characters.
#pragma once

#include <string>

enum KeyFileStatus : int {
    kKeyFileRead,        // keyText holds the file's key text
    // The file opens and holds no bytes; keyText holds its key text, the
    // SHA-1 of nothing. That is a public value that opens any archive keyed
    // with it, so the packing roads refuse such a key file; opening an
    // archive made with one elsewhere still works.
    kKeyFileEmpty,
    kKeyFileUnreadable,  // cannot be opened or read to its end; keyText untouched
};

// Reads the key file once: its key text, or why it cannot give one.
KeyFileStatus ReadKeyFile(const std::string& path, std::string* keyText);

// What the dialogs accept as a key file: an existing file that is neither a
// folder nor marked temporary.
bool IsAcceptableKeyFile(const std::string& path);
