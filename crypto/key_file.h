// The key text of a key file: the file read to its end in pieces of 64 KiB,
// hashed with SHA-1, rendered as 40 hex characters.
#pragma once

#include <string>

// False (and keyText untouched) when the file cannot be opened or cannot be
// read to its end.
bool KeyTextFromFile(const std::string& path, std::string* keyText);
