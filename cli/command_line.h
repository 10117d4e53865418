// The command line of zrk, in the conventions of the archivers people script
// with: a command letter, then options and operands in any order.
#pragma once

#include <string>
#include <vector>

enum CliCommand : char {
    kCommandNone = 0,
    kCommandAdd = 'a',
    kCommandExtract = 'x',
    kCommandExtractFlat = 'e',  // x without the stored folders
    kCommandList = 'l',
    kCommandTest = 't',
    kCommandDelete = 'd',
};

enum ExistingFilePolicy {
    kExistingAsk,
    kExistingOverwriteAll,  // -y
    kExistingSkipAll,       // -n
};

enum Verbosity {
    kVerbosityQuiet = 0,    // -q: only warnings and errors
    kVerbosityNormal = 1,
    kVerbosityNames = 2,    // -v, -bb1: every file as it is handled
};

struct CliOptions {
    CliCommand command = kCommandNone;
    bool help = false;
    bool version = false;            // --version
    std::string archive;
    // a: what to pack; x, t: the entries to handle (names or wildcards as
    // zrk l shows them; none: every entry); d: the entries to delete.
    std::vector<std::string> paths;
    std::vector<std::string> excludes;       // -x PATTERN (a, x, t)
    std::vector<std::string> excludeLists;   // -x@LISTFILE: one pattern a line
    bool toStandardOutput = false;   // x -so: one file's bytes to standard output
    bool technicalListing = false;   // l -slt: Key = value blocks
    int verbosity = kVerbosityNormal;  // -q, -bb0, -v / -bb1
    bool verbosityGiven = false;
    int level = 1;                   // -0 none, -1 per-file, -2 solid
    bool levelGiven = false;         // a: the level was given (an update keeps the archive's otherwise)
    bool passwordGiven = false;      // -p or -pSECRET
    bool promptPassword = false;     // -p without a value
    std::string password;
    std::string keyFile;             // -k FILE
    std::string outputFolder;        // -o DIR
    ExistingFilePolicy existing = kExistingAsk;
    bool selfExtract = false;        // --sfx
    bool noWait = false;             // --no-wait: a, d give up when another run writes the archive
    unsigned codePage = 932;         // --codepage N
    bool codePageGiven = false;
    int jobs = 0;                    // -j N codec workers; 0: one per processor within memory
};

// False with a message for the user when the arguments make no sense.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// The text of zrk -h.
const char* UsageText();
// "zrk 1.0.0 (Zirkonpack)" and the like, for zrk --version.
std::string VersionText();
