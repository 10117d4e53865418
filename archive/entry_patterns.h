// Names and wildcard patterns that choose archive entries (and, when
// packing, the files a walk found), written the way `zrk l` shows names:
// native encoding, "/" or "\" between folders (both mean the same).
//
// Rules, the same for every command:
// - A pattern is matched part by part, the parts being what lies between
//   separators; empty parts ("a//b", a trailing "/") do not count.
// - Within a part, "*" matches any run of characters and "?" exactly one
//   character; neither matches a separator, so "src/*.txt" chooses
//   src/a.txt but not src/sub/b.txt. A double-byte character is one
//   character.
// - A part that is "**" alone matches any number of parts, none included:
//   "**/*.txt" chooses every .txt file at any depth, "src/**/b.txt" every
//   b.txt below src.
// - Any other character matches itself; case matters.
// - A pattern chooses a path when it matches the whole path or the path of
//   a folder the path lies in: "src", "src/" and "*" choose everything
//   below what they match.
#pragma once

#include <string>
#include <vector>

// How a name's bytes form characters, for "?": Shift-JIS (Windows' ANSI
// names, the archive's code page 932) or UTF-8 (POSIX names).
enum class NameEncoding { kShiftJis, kUtf8 };
// The encoding of native names on this system.
NameEncoding NativeNameEncoding();

// True when "*" and "?" match the whole of one part (no separators in it).
bool PartMatch(const std::string& pattern, const std::string& part, NameEncoding encoding = NativeNameEncoding());
// True when the pattern matches the whole path.
bool WildcardMatch(const std::string& pattern, const std::string& path,
                   NameEncoding encoding = NativeNameEncoding());
// True when the pattern matches the path or one of its folders.
bool PatternChooses(const std::string& pattern, const std::string& path,
                    NameEncoding encoding = NativeNameEncoding());

// A list of patterns; `Chooses` is true when any of them chooses the path.
struct PatternList {
    std::vector<std::string> patterns;
    bool Empty() const { return patterns.empty(); }
    bool Chooses(const std::string& path) const;
    // The index of the first pattern that chooses the path, or -1.
    int FirstChoosing(const std::string& path) const;
    // As Chooses, remembering every pattern that chose the path.
    bool ChoosesNoting(const std::string& path);
    // The indices of the patterns that ChoosesNoting never found choosing
    // a path.
    std::vector<size_t> NeverChosen() const;

private:
    std::vector<bool> chose_;
};

// The native path of a stored name as the user sees it; the stored bytes
// themselves when the name has no native form.
std::string NativePathOfEntry(const std::string& storedName);

// Which entries of an archive (given by their stored names) a command
// handles: those chosen by `names` (all of them when it is empty) and by no
// pattern of `excludes`. `unmatched`, when given, receives the names that
// chose no entry at all, and `unmatchedExcludes` the exclusions that chose
// none of the entries the names chose.
std::vector<bool> ChooseEntries(const std::vector<std::string>& storedNames, const PatternList& names,
                                const PatternList& excludes, std::vector<std::string>* unmatched,
                                std::vector<std::string>* unmatchedExcludes = nullptr);
