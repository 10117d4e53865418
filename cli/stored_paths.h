// How zrk stores what it is told to pack, as zip, tar and 7-Zip do: a
// relative input keeps the path typed, cleaned of "." parts and of ".."
// parts that climb above where it starts (src/a.txt stays src/a.txt,
// ./src/../lib/b.txt becomes lib/b.txt, ../x becomes x); an absolute input
// is stored from its last part (/home/me/photos: photos/...). An input
// whose last part is . or .. stands for what that folder holds, each item
// under the folder's cleaned path.
//
// -x patterns are matched against the stored names, so a pattern typed as
// a path is turned into one: ./ and leading ../ are cleaned away, and an
// absolute pattern below an input (or below the current folder) becomes
// the stored path it names.
#pragma once

#include <string>
#include <vector>

// The parts of a path between its separators ("/", and "\" on Windows),
// double-byte characters kept whole.
std::vector<std::string> PathParts(const std::string& path);

// True when the typed path is absolute (on Windows also \x and C:x).
bool IsAbsoluteInput(const std::string& typed);

// The folder that the walk's names of a typed input are stored under, "\"
// between its parts; empty for an absolute input and for one at the top.
// False, with `why`, when a part holds a character the archive reads as a
// separator ("\" on POSIX).
bool StoredFolderOfInput(const std::string& typed, std::string* folder, std::string* why);

// One input as zrk packs it: the path on disk and the folder its items are
// stored under (native separators).
struct PackedInput {
    std::string diskPath;      // absolute
    std::string storedFolder;  // "\"-separated, as the engine takes it
};

// A -x pattern in the form of the stored names (native separators).
std::string PatternAsStored(const std::string& pattern, const std::string& currentFolder,
                            const std::vector<PackedInput>& inputs);

// A name or pattern that chooses entries (x, e, l, t, d): leading ./ parts
// taken away, as they never begin a stored name.
std::string WithoutLeadingDotParts(const std::string& pattern);
