// The keys the cipher is started with, derived from the archive's key text.
// An archive without a key is still keyed (with the fixed check text) where
// its flags say encrypted; every entry and the directory get keys of their
// own so that no two streams share a keystream.
#pragma once

#include <string>

// The key of a solid stream, and the root of the others: the key text, or the
// check text when the key is empty.
std::string StreamKey(const std::string& key);
// The key of one per-file entry: the stream key followed by its stored name.
std::string EntryKey(const std::string& key, const std::string& storedName);
// The key of the directory (the header block's body).
std::string DirectoryKey(const std::string& key);
