/*
 * Supplies tables of file names that collide or cannot be created, together with the outcome
 * expected for each. For unpacking, a case from NameCases is turned into entries with content by
 * NameCaseEntries and then into archive bytes by NameCaseArchive; RefusedHere settles the outcomes
 * that depend on the system. For packing, PackingNameFiles lists the files to create,
 * PackingNameCases says which sources to pack and what should be stored, and PackedTree brings
 * that into a form that can be compared. Entries are matched by position, so their order is part
 * of each case.
 */
#include "name_cases.h"

#include <algorithm>

#include "platform/file_attributes.h"
#include "platform/paths.h"

static std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Each entry gives its name, whether it is a folder, the outcome and the reason for a refusal;
// written entries all carry kFailureRefused in that last place. Of two names that collide, the
// earlier one wins. Nearly every case also has an unrelated file that must still be written after
// a refusal. The closing list is empty except in the last case, where it names a folder that is in
// the target beforehand. In the lone lead byte case, 0x81 is followed by a dot, which cannot be
// the second byte of a character.
std::vector<NameCase> NameCases() {
    // Every part is at most 64 bytes long, but the whole path has 308, so it breaks the path limit
    // of Windows and not a limit on single names.
    const std::string deep = Repeat('p', 60) + "\\" + Repeat('q', 60) + "\\" + Repeat('r', 60) + "\\" +
                             Repeat('s', 60) + "\\" + Repeat('t', 60) + ".txt";
    return {
        {"a file, then a file inside a folder of its path",
         {{"d\\x", false, kWritten, kFailureRefused},
          {"d\\x\\y", false, kRefused, kFailureFileInTheWay},
          {"z.txt", false, kWritten, kFailureRefused}},
         {}},
        {"a file inside a folder, then a file of the folder's path",
         {{"d\\x\\y", false, kWritten, kFailureRefused},
          {"d\\x", false, kRefused, kFailureFolderInTheWay},
          {"z.txt", false, kWritten, kFailureRefused}},
         {}},
        {"an empty folder entry, then a file of its path",
         {{"e", true, kWritten, kFailureRefused},
          {"e", false, kRefused, kFailureFolderInTheWay},
          {"f.txt", false, kWritten, kFailureRefused}},
         {}},
        {"two files whose names differ in case",
         {{"A.txt", false, kWritten, kFailureRefused},
          {"a.txt", false, kRefusedOnWindows, kFailureSameOutput},
          {"Notes\\b.txt", false, kWritten, kFailureRefused},
          {"NOTES\\b.TXT", false, kRefusedOnWindows, kFailureSameOutput}},
         {}},
        {"two codes of one character in code page 932",
         {{"\xED\x40.txt", false, kWritten, kFailureRefused},
          {"\xFA\x5C.txt", false, kRefused, kFailureSameOutput},
          {"after.txt", false, kWritten, kFailureRefused}},
         {}},
        {"a name longer than any system allows, a path longer than Windows allows",
         {{Repeat('n', 300) + ".txt", false, kRefused, kFailureNameTooLong},
          {deep, false, kRefusedOnWindows, kFailureNameTooLong},
          {"short.txt", false, kWritten, kFailureRefused}},
         {}},
        {"a lone lead byte",
         {{"bad\x81.txt", false, kRefused, kFailureNameInvalid},
          {"good.txt", false, kWritten, kFailureRefused}},
         {}},
        {"a folder of the entry's name already in the target",
         {{"m2\\b.txt", false, kRefused, kFailureFolderInTheWay},
          {"m2\\c.txt", false, kWritten, kFailureRefused}},
         {"m2\\b.txt"}},
    };
}

// kRefusedOnWindows counts as a refusal only where the path separator is a backslash: a.txt after
// A.txt is refused there and written elsewhere.
bool RefusedHere(NameOutcome outcome) {
    return outcome == kRefused || (kPathSeparator == '\\' && outcome == kRefusedOnWindows);
}

bool AnyRefusedHere(const NameCase& c) {
    for (const NameCaseEntry& e : c.entries) {
        if (RefusedHere(e.outcome)) return true;
    }
    return false;
}

// The index is the level number, which name_case_archive takes from its command line, so the order
// must stay stored, per file, solid. The two flags are compress and solid.
const NameCaseLevel kNameCaseLevels[3] = {{"stored", false, false}, {"per file", true, false}, {"solid", true, true}};

// The result has one entry for each entry of the case, at the same index; name_case_archive relies
// on that when it looks up contents.
std::vector<FixtureEntry> NameCaseEntries(const NameCase& c) {
    std::vector<FixtureEntry> entries;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        FixtureEntry entry;
        entry.name = c.entries[i].name;
        if (c.entries[i].folder) {
            entry.attributes = kAttributeDirectory;
        } else {
            // Size and seed both depend on the index, so entry 1 has 3100 bytes made with seed 2.
            // Two colliding files therefore never have equal content, and a mix-up shows.
            entry.content = MakeData(DataKind::kMixed, 3000 + 100 * i, static_cast<uint32_t>(i + 1));
        }
        entries.push_back(entry);
    }
    return entries;
}

Bytes NameCaseArchive(const std::vector<FixtureEntry>& entries, const NameCaseLevel& level) {
    FixtureOptions options;
    options.compressData = level.compress;
    options.solid = level.solid;
    return BuildCurrentArchive(entries, options);
}

// The first folder keeps sources apart that would collide once packed. Notes.txt and NOTES.txt can
// thus both exist on a disk that ignores case.
std::vector<PackingNameFile> PackingNameFiles() {
    return {{"w1\\d\\x", "file"},
            {"w2\\d\\x\\y", "inner"},
            {"w2\\z.txt", "unrelated"},
            {"c1\\Notes.txt", "upper"},
            {"c2\\NOTES.txt", "lower"}};
}

// The first two cases pack the same folders in opposite order, and the source named first is the
// one kept. Off Windows, names that differ only in case are both stored, so the path moves from
// the left-out field to the one after it. The message fragments stop at the opening quote, just
// before a file name.
std::vector<PackingNameCase> PackingNameCases() {
    const bool windows = kPathSeparator == '\\';
    return {
        {"a file, then a file inside a folder of its path",
         {"w1\\d", "w2\\d", "w2\\z.txt"},
         {{"d\\x", "file"}, {"z.txt", "unrelated"}},
         "w2\\d\\x\\y",
         nullptr,
         "w1\\d\\x",
         "it needs a folder where '"},
        {"a file inside a folder, then a file of the folder's path",
         {"w2\\d", "w1\\d", "w2\\z.txt"},
         {{"d\\x\\y", "inner"}, {"z.txt", "unrelated"}},
         "w1\\d\\x",
         nullptr,
         "w2\\d\\x\\y",
         "it would be unpacked as a file where '"},
        windows ? PackingNameCase{"names that differ in case",
                                  {"c1\\Notes.txt", "c2\\NOTES.txt"},
                                  {{"Notes.txt", "upper"}},
                                  "c2\\NOTES.txt",
                                  nullptr,
                                  "c1\\Notes.txt",
                                  "it would be unpacked to the same file as '"}
                : PackingNameCase{"names that differ in case",
                                  {"c1\\Notes.txt", "c2\\NOTES.txt"},
                                  {{"NOTES.txt", "lower"}, {"Notes.txt", "upper"}},
                                  nullptr,
                                  "c2\\NOTES.txt",
                                  "c1\\Notes.txt",
                                  "on Windows only '"},
    };
}

std::vector<std::pair<std::string, Bytes>> PackedTree(const PackingNameCase& c) {
    std::vector<std::pair<std::string, Bytes>> tree;
    for (const PackingNameFile& file : c.stored) {
        std::string name = file.path;
        std::replace(name.begin(), name.end(), '\\', '/');
        tree.emplace_back(name, Bytes(file.content.begin(), file.content.end()));
    }
    // Sorting has to follow the replacement, since a slash sorts before letters and a backslash
    // after capitals.
    std::sort(tree.begin(), tree.end());
    return tree;
}
