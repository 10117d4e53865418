// Writes one case of the unpacking table of name cases, for the window
// tests, which drive a program that cannot link the table:
//   name_case_archive TITLE LEVEL ARCHIVE EXPECTED
// ARCHIVE gets the case's archive at LEVEL (0 stored, 1 per file, 2 solid);
// EXPECTED gets what unpacking it on this system must give (every entry not
// refused here, files with their contents). The names refused here go to
// standard output, one per line, as this system writes them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "name_cases.h"
#include "platform/paths.h"
#include "platform/stored_names.h"

static std::string NativeName(const std::string& stored) {
    std::string native;
    return StoredToNativeName(stored, &native) ? native : NativeSeparators(stored);
}

static bool WriteExpected(const NameCase& c, const std::vector<FixtureEntry>& entries, const std::string& folder) {
    for (size_t i = 0; i < c.entries.size(); ++i) {
        const std::string path = JoinPath(folder, NativeName(c.entries[i].name));
        if (RefusedHere(c.entries[i].outcome)) {
            std::printf("%s\n", NativeName(c.entries[i].name).c_str());
        } else if (c.entries[i].folder) {
            if (!CreateDirectoryChain(path)) return false;
        } else if (!WriteWholeFileMakingFolders(path, entries[i].content)) {
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 5 || std::strlen(argv[2]) != 1 || argv[2][0] < '0' || argv[2][0] > '2') {
        std::fprintf(stderr, "usage: name_case_archive TITLE LEVEL(0-2) ARCHIVE EXPECTED\n");
        return 2;
    }
    for (const NameCase& c : NameCases()) {
        if (c.title != std::string(argv[1])) continue;
        const std::vector<FixtureEntry> entries = NameCaseEntries(c);
        if (!WriteWholeFile(argv[3], NameCaseArchive(entries, kNameCaseLevels[argv[2][0] - '0']))) return 1;
        return WriteExpected(c, entries, argv[4]) ? 0 : 1;
    }
    std::fprintf(stderr, "name_case_archive: no case '%s'\n", argv[1]);
    return 2;
}
