#include "archive/entry_patterns.h"

#include "platform/path_syntax.h"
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

// The character of the pattern at `p` matches the part's character at `s`.
static bool SameCharacter(const std::string& pattern, size_t p, size_t patternLength,
                          const std::string& part, size_t s, size_t partLength) {
    return patternLength == partLength && pattern.compare(p, patternLength, part, s, partLength) == 0;
}

// Iterative matching with one backtracking point, the last "*" seen: when a
// later character fails, that "*" takes one more character of the part.
// Linear in the common cases, never worse than pattern length x part length.
bool PartMatch(const std::string& pattern, const std::string& part, NameEncoding encoding) {
    size_t p = 0, s = 0;
    size_t starP = std::string::npos, starS = 0;
    while (s < part.size()) {
        const size_t sLength = CharacterLength(part, s, encoding);
        if (p < pattern.size()) {
            const size_t pLength = CharacterLength(pattern, p, encoding);
            if (pattern[p] == '*') {
                starP = ++p;
                starS = s;
                continue;
            }
            if (pattern[p] == '?' || SameCharacter(pattern, p, pLength, part, s, sLength)) {
                p += pLength;
                s += sLength;
                continue;
            }
        }
        if (starP == std::string::npos) return false;
        p = starP;
        starS += CharacterLength(part, starS, encoding);
        s = starS;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The non-empty parts between separators, double-byte characters whole (a
// Shift-JIS trail byte may be 0x5C, the backslash).
static std::vector<std::string> Parts(const std::string& path, NameEncoding encoding) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = 0; at <= path.size();) {
        if (at == path.size() || IsSeparator(path[at])) {
            if (at > start) parts.push_back(path.substr(start, at - start));
            start = ++at;
        } else {
            at += CharacterLength(path, at, encoding);
        }
    }
    return parts;
}

// Matches the pattern's parts against the path's parts; with `folderToo`
// the pattern may also end at a folder of the path. A table of which
// (pattern part, path part) pairs can still match keeps "**" from costing
// more than pattern parts x path parts.
static bool PartsMatch(const std::vector<std::string>& pattern, const std::vector<std::string>& path,
                       bool folderToo, NameEncoding encoding) {
    const size_t columns = path.size() + 1;
    // reach[p * columns + s]: the first p pattern parts can match the first s path parts.
    std::vector<char> reach((pattern.size() + 1) * columns, 0);
    reach[0] = 1;
    for (size_t p = 0; p < pattern.size(); ++p) {
        const bool any = pattern[p] == "**";
        for (size_t s = 0; s < columns; ++s) {
            if (!reach[p * columns + s]) continue;
            if (any) {
                for (size_t t = s; t < columns; ++t) reach[(p + 1) * columns + t] = 1;
                break;
            }
            if (s < path.size() && PartMatch(pattern[p], path[s], encoding)) reach[(p + 1) * columns + s + 1] = 1;
        }
    }
    const size_t last = pattern.size() * columns;
    if (reach[last + path.size()]) return true;
    if (!folderToo) return false;
    // Ending at a folder: some path part is still left below the match.
    for (size_t s = 1; s < path.size(); ++s) {
        if (reach[last + s]) return true;
    }
    return false;
}

bool WildcardMatch(const std::string& pattern, const std::string& path, NameEncoding encoding) {
    return PartsMatch(Parts(pattern, encoding), Parts(path, encoding), false, encoding);
}

bool PatternChooses(const std::string& pattern, const std::string& path, NameEncoding encoding) {
    return PartsMatch(Parts(pattern, encoding), Parts(path, encoding), true, encoding);
}

int PatternList::FirstChoosing(const std::string& path) const {
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (PatternChooses(patterns[i], path)) return static_cast<int>(i);
    }
    return -1;
}

bool PatternList::Chooses(const std::string& path) const { return FirstChoosing(path) >= 0; }

bool PatternList::ChoosesNoting(const std::string& path) {
    chose_.resize(patterns.size(), false);
    bool chosen = false;
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (PatternChooses(patterns[i], path)) chose_[i] = chosen = true;
    }
    return chosen;
}

std::vector<size_t> PatternList::NeverChosen() const {
    std::vector<size_t> never;
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (i >= chose_.size() || !chose_[i]) never.push_back(i);
    }
    return never;
}

std::string NativePathOfEntry(const std::string& storedName) {
    std::string native;
    if (StoredToNativeName(storedName, &native)) return native;
    return storedName;
}

// The patterns whose flag is still false.
static void Unused(const PatternList& list, const std::vector<bool>& used, std::vector<std::string>* unused) {
    if (unused == nullptr) return;
    unused->clear();
    for (size_t n = 0; n < list.patterns.size(); ++n) {
        if (!used[n]) unused->push_back(list.patterns[n]);
    }
}

std::vector<bool> ChooseEntries(const std::vector<std::string>& storedNames, const PatternList& names,
                                const PatternList& excludes, std::vector<std::string>* unmatched,
                                std::vector<std::string>* unmatchedExcludes) {
    std::vector<bool> chosen(storedNames.size(), false);
    std::vector<bool> nameUsed(names.patterns.size(), false);
    std::vector<bool> excludeUsed(excludes.patterns.size(), false);
    for (size_t i = 0; i < storedNames.size(); ++i) {
        const std::string path = NativePathOfEntry(storedNames[i]);
        bool wanted = names.Empty();
        for (size_t n = 0; n < names.patterns.size(); ++n) {
            if (PatternChooses(names.patterns[n], path)) {
                wanted = true;
                nameUsed[n] = true;
            }
        }
        if (!wanted) continue;
        bool excluded = false;
        for (size_t n = 0; n < excludes.patterns.size(); ++n) {
            if (PatternChooses(excludes.patterns[n], path)) {
                excluded = true;
                excludeUsed[n] = true;
            }
        }
        chosen[i] = !excluded;
    }
    Unused(names, nameUsed, unmatched);
    Unused(excludes, excludeUsed, unmatchedExcludes);
    return chosen;
}
