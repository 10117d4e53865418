#include "archive/output_names.h"

#include <string_view>

#include "platform/paths.h"
#include "platform/stored_names.h"

NameRule RunningSystemRule() { return kPathSeparator == '\\' ? kRuleWindows : kRuleSameText; }

// Windows' own upper-casing of the letters the ANSI code pages hold: ASCII,
// Latin-1 and Latin Extended-A (code pages 1250 to 1254), Greek and
// Cyrillic (and their copies in code page 932), and the full-width Latin
// letters of the double-byte code pages.
static char32_t WindowsUpperCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~static_cast<char32_t>(1);
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c & 1) == 0) return c - 1;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
    return c;
}

static void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One component of the key; Windows drops the dots and spaces a name ends in.
static void AppendComponent(std::string& key, std::u32string component, NameRule rule) {
    if (rule == kRuleWindows) {
        while (!component.empty() && (component.back() == U'.' || component.back() == U' ')) {
            component.pop_back();
        }
        for (char32_t& c : component) c = WindowsUpperCase(c);
    }
    for (char32_t c : component) AppendUtf8(key, c);
}

std::string OutputKey(const std::string& stored, NameRule rule) {
    std::u32string text;
    if (stored.empty() || !StoredNameToText(stored, &text)) return std::string();
    // In UTF-8 the byte of "\" never stands inside another character, so
    // the key's folders are its prefixes up to each "\".
    std::string key;
    std::u32string component;
    for (char32_t c : text) {
        if (c == U'\\') {
            AppendComponent(key, component, rule);
            key += '\\';
            component.clear();
        } else {
            component += c;
        }
    }
    AppendComponent(key, component, rule);
    return key;
}

// The key of `stored`: the last one asked for is kept, since every name is
// checked and then added.
const std::string& OutputNameSet::KeyOf(const std::string& stored) const {
    if (!lastKeyed_ || lastStored_ != stored) {
        lastKey_ = OutputKey(stored, rule_);
        lastStored_ = stored;
        lastKeyed_ = true;
    }
    return lastKey_;
}

// The keys of the folders an output lies in ("a", "a\b" for "a\b\c"), as
// views into its key.
template <typename Visit>
static bool EachFolderKey(const std::string& key, Visit visit) {
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '\\' && !visit(std::string_view(key.data(), i))) return false;
    }
    return true;
}

OutputNameSet::Clash OutputNameSet::Check(const std::string& stored, bool folder, std::string* other) const {
    const std::string& key = KeyOf(stored);
    if (key.empty()) return kClashInvalidName;
    const bool foldersFree = EachFolderKey(key, [&](std::string_view folderKey) {
        const auto there = outputs_.find(folderKey);
        if (there == outputs_.end() || there->second.folder) return true;
        *other = there->second.label;
        return false;
    });
    if (!foldersFree) return kClashFileIsFolder;
    const auto same = outputs_.find(key);
    if (same == outputs_.end()) return kNoClash;
    if (folder && same->second.folder) return kNoClash;
    *other = same->second.label;
    if (folder) return kClashFileIsFolder;
    return same->second.folder ? kClashFolderIsFile : kClashSameFile;
}

// The output of `key`, made (without a label) when it is not there yet.
OutputNameSet::Output& OutputNameSet::OutputOf(std::string_view key) {
    const auto there = outputs_.find(key);
    if (there != outputs_.end()) return there->second;
    return outputs_.emplace(std::string(key), Output()).first->second;
}

void OutputNameSet::Add(const std::string& stored, bool folder, const std::string& label) {
    const std::string& key = KeyOf(stored);
    if (key.empty()) return;
    EachFolderKey(key, [&](std::string_view folderKey) {
        Output& output = OutputOf(folderKey);
        if (output.label.empty()) {
            output.folder = true;
            output.label = label;
        }
        return true;
    });
    Output& output = OutputOf(key);
    if (output.label.empty() || !folder) {
        output.folder = folder;
        output.label = label;
    }
}
