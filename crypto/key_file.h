// The key text of a key file: the file read to its end in pieces of 64 KiB,
// hashed with SHA-1, rendered as 40 hex characters.
#pragma once

#include <string>

// False (and keyText untouched) when the file cannot be opened or cannot be
// read to its end.
bool KeyTextFromFile(const std::string& path, std::string* keyText);

// True when the file opens and holds no bytes. Its key text, the SHA-1 of
// nothing, is a public value that opens any archive keyed with it, so the
// packing roads refuse such a key file; opening an archive made with one
// elsewhere still works.
bool KeyFileIsEmpty(const std::string& path);

// What the dialogs accept as a key file: an existing file that is neither a
// folder nor marked temporary.
bool IsAcceptableKeyFile(const std::string& path);
