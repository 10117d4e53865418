#include "archive/directory_parser.h"

// A name with its length field (two bytes) and the byte behind it, which a
// legacy table looks at to tell a one-byte length from a two-byte one: with
// that many bytes at hand (or the end of the body) a name is decided.
static const size_t kNameWindow = 2 + kLongestEntryName + 1;

DirectoryParser::DirectoryParser(uint32_t count, bool legacy, std::vector<std::string>& names,
                                 std::vector<EntryRecord>& records)
    : count_(count), legacy_(legacy), names_(names), records_(records) {
    names_.clear();
    records_.clear();
}

bool DirectoryParser::Feed(const uint8_t* data, size_t size, bool last) {
    if (Complete()) return true;
    // Parsed where they lie, unless a tail of the last piece waits.
    const uint8_t* bytes = data;
    size_t available = size;
    if (!unparsed_.empty()) {
        unparsed_.insert(unparsed_.end(), data, data + size);
        bytes = unparsed_.data();
        available = unparsed_.size();
    }
    size_t position = 0;
    while (records_.size() < count_ && available - position >= kEntryRecordSize) {
        if (legacy_) {
            uint32_t flags = 0;
            records_.push_back(ReadLegacyRecord(bytes + position, &flags));
            legacyFlags_ |= flags;
        } else {
            records_.push_back(ReadEntryRecord(bytes + position));
        }
        position += kEntryRecordSize;
    }
    if (records_.size() == count_) {
        while (!Complete() && (last || available - position >= kNameWindow)) {
            std::string name;
            const bool fits = legacy_ ? ReadLegacyName(bytes, available, &position, &name)
                                      : ReadStoredName(bytes, available, &position, &name);
            if (!fits || name.size() > kLongestEntryName) return false;
            names_.push_back(name);
        }
    }
    if (Complete()) {
        std::vector<uint8_t>().swap(unparsed_);
        return true;
    }
    if (last) return false;
    std::vector<uint8_t> tail(bytes + position, bytes + available);
    unparsed_.swap(tail);
    return true;
}
