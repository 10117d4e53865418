// The command line of zrk, in the conventions of the archivers people script
// with: a command letter, then options and operands in any order.
#pragma once

#include <string>
#include <vector>

enum CliCommand : char {
    kCommandNone = 0,
    kCommandAdd = 'a',
    kCommandExtract = 'x',
    kCommandList = 'l',
    kCommandTest = 't',
};

enum ExistingFilePolicy {
    kExistingAsk,
    kExistingOverwriteAll,  // -y
    kExistingSkipAll,       // -n
};

struct CliOptions {
    CliCommand command = kCommandNone;
    bool help = false;
    std::string archive;
    std::vector<std::string> paths;  // a: what to pack
    int level = 1;                   // -0 none, -1 per-file, -2 solid
    bool passwordGiven = false;      // -p or -pSECRET
    bool promptPassword = false;     // -p without a value
    std::string password;
    std::string keyFile;             // -k FILE
    std::string outputFolder;        // -o DIR
    ExistingFilePolicy existing = kExistingAsk;
    bool selfExtract = false;        // --sfx
    unsigned codePage = 932;         // --codepage N
    int jobs = 0;                    // -j N codec workers; 0: one per processor within memory
};

// False with a message for the user when the arguments make no sense.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// The text of zrk -h.
const char* UsageText();
