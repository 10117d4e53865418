/*
 * Builds the keys by plain concatenation on StreamKey, so the check text stands in for an empty
 * key throughout.
 */
#include "archive/entry_keys.h"

#include "crypto/format_constants.h"

std::string StreamKey(const std::string& key) {
    return key.empty() ? std::string(kCheckText) : key;
}

std::string EntryKey(const std::string& key, const std::string& storedName) {
    return StreamKey(key) + storedName;
}

std::string DirectoryKey(const std::string& key) {
    return StreamKey(key) + kHeaderSuffix;
}
