#include "archive/entry_patterns.h"

#include "platform/paths.h"
#include "platform/stored_names.h"

NameEncoding NativeNameEncoding() {
    return kPathSeparator == '\\' ? NameEncoding::kShiftJis : NameEncoding::kUtf8;
}

static bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Bytes of the character that starts at `at` (at least 1, never past the end).
static size_t CharacterLength(const std::string& text, size_t at, NameEncoding encoding) {
    const uint8_t first = static_cast<uint8_t>(text[at]);
    size_t length = 1;
    if (encoding == NameEncoding::kShiftJis) {
        if (IsLeadByte(first) && at + 1 < text.size() &&
            IsTrailByte(static_cast<uint8_t>(text[at + 1]))) {
            length = 2;
        }
    } else {
        while (at + length < text.size() && (static_cast<uint8_t>(text[at + length]) & 0xC0) == 0x80 &&
               first >= 0xC0) {
            ++length;
        }
    }
    return length;
}

// The character of the pattern at `p` matches the path's character at `s`.
static bool SameCharacter(const std::string& pattern, size_t p, size_t patternLength,
                          const std::string& path, size_t s, size_t pathLength) {
    if (patternLength != pathLength) return false;
    if (patternLength == 1 && IsSeparator(pattern[p]) && IsSeparator(path[s])) return true;
    return pattern.compare(p, patternLength, path, s, pathLength) == 0;
}

// Iterative matching with one backtracking point, the last "*" seen: when a
// later character fails, that "*" takes one more character of the path.
// Linear in the common cases, never worse than pattern length x path length.
bool WildcardMatch(const std::string& pattern, const std::string& path, NameEncoding encoding) {
    size_t p = 0, s = 0;
    size_t starP = std::string::npos, starS = 0;
    while (s < path.size()) {
        const size_t sLength = CharacterLength(path, s, encoding);
        if (p < pattern.size()) {
            const size_t pLength = CharacterLength(pattern, p, encoding);
            if (pattern[p] == '*') {
                starP = ++p;
                starS = s;
                continue;
            }
            if (pattern[p] == '?' || SameCharacter(pattern, p, pLength, path, s, sLength)) {
                p += pLength;
                s += sLength;
                continue;
            }
        }
        if (starP == std::string::npos) return false;
        p = starP;
        starS += CharacterLength(path, starS, encoding);
        s = starS;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool PatternChooses(const std::string& pattern, const std::string& path, NameEncoding encoding) {
    // "src/" means the folder src.
    std::string bare = pattern;
    while (bare.size() > 1 && IsSeparator(bare.back())) bare.pop_back();
    if (WildcardMatch(bare, path, encoding)) return true;
    for (size_t at = 0; at < path.size(); at += CharacterLength(path, at, encoding)) {
        if (IsSeparator(path[at]) && WildcardMatch(bare, path.substr(0, at), encoding)) return true;
    }
    return false;
}

int PatternList::FirstChoosing(const std::string& path) const {
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (PatternChooses(patterns[i], path)) return static_cast<int>(i);
    }
    return -1;
}

bool PatternList::Chooses(const std::string& path) const { return FirstChoosing(path) >= 0; }

std::string NativePathOfEntry(const std::string& storedName) {
    std::string native;
    if (StoredToNativeName(storedName, &native)) return native;
    return storedName;
}

std::vector<bool> ChooseEntries(const std::vector<std::string>& storedNames, const PatternList& names,
                                const PatternList& excludes, std::vector<std::string>* unmatched) {
    std::vector<bool> chosen(storedNames.size(), false);
    std::vector<bool> nameUsed(names.patterns.size(), false);
    for (size_t i = 0; i < storedNames.size(); ++i) {
        const std::string path = NativePathOfEntry(storedNames[i]);
        bool wanted = names.Empty();
        for (size_t n = 0; n < names.patterns.size(); ++n) {
            if (PatternChooses(names.patterns[n], path)) {
                wanted = true;
                nameUsed[n] = true;
            }
        }
        chosen[i] = wanted && !excludes.Chooses(path);
    }
    if (unmatched != nullptr) {
        unmatched->clear();
        for (size_t n = 0; n < names.patterns.size(); ++n) {
            if (!nameUsed[n]) unmatched->push_back(names.patterns[n]);
        }
    }
    return chosen;
}
