#include "cli/command_line.h"

#include <cstdlib>

static bool ParseNumber(const std::string& text, long low, long high, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

// Options that take the next argument as their value.
static bool TakeValue(const std::vector<std::string>& args, size_t* i, const std::string& name,
                      std::string* value, std::string* error) {
    if (*i + 1 >= args.size()) {
        *error = "option " + name + " needs a value";
        return false;
    }
    *value = args[++*i];
    return true;
}

static bool ParseOption(const std::vector<std::string>& args, size_t* i, CliOptions* o,
                        std::string* error) {
    const std::string& arg = args[*i];
    std::string value;
    long number = 0;
    if (arg == "-h" || arg == "--help") {
        o->help = true;
    } else if (arg == "--version") {
        o->version = true;
    } else if (arg == "-x") {
        if (!TakeValue(args, i, arg, &value, error)) return false;
        o->excludes.push_back(value);
    } else if (arg.compare(0, 3, "-x@") == 0 && arg.size() > 3) {
        o->excludeLists.push_back(arg.substr(3));
    } else if (arg.compare(0, 3, "-x!") == 0 && arg.size() > 3) {
        o->excludes.push_back(arg.substr(3));
    } else if (arg == "-so") {
        o->toStandardOutput = true;
    } else if (arg == "-slt") {
        o->technicalListing = true;
    } else if (arg == "-q") {
        o->verbosity = kVerbosityQuiet;
    } else if (arg == "-v" || arg == "-bb1" || arg == "-bb2" || arg == "-bb3") {
        o->verbosity = kVerbosityNames;
    } else if (arg == "-bb0" || arg == "-bb") {
        o->verbosity = kVerbosityNormal;
    } else if (arg == "-0" || arg == "-1" || arg == "-2") {
        o->level = arg[1] - '0';
    } else if (arg == "-p") {
        o->passwordGiven = true;
        o->promptPassword = true;
    } else if (arg.compare(0, 2, "-p") == 0) {
        o->passwordGiven = true;
        o->promptPassword = false;
        o->password = arg.substr(2);
    } else if (arg.compare(0, 11, "--password=") == 0) {
        o->passwordGiven = true;
        o->promptPassword = false;
        o->password = arg.substr(11);
    } else if (arg == "-k" || arg == "--keyfile") {
        if (!TakeValue(args, i, arg, &o->keyFile, error)) return false;
    } else if (arg == "-o") {
        if (!TakeValue(args, i, arg, &o->outputFolder, error)) return false;
        if (o->outputFolder.empty()) {
            *error = "option -o needs a folder";
            return false;
        }
    } else if (arg == "-y") {
        o->existing = kExistingOverwriteAll;
    } else if (arg == "-n") {
        o->existing = kExistingSkipAll;
    } else if (arg == "--sfx") {
        o->selfExtract = true;
    } else if (arg == "--codepage") {
        if (!TakeValue(args, i, arg, &value, error)) return false;
        if (!ParseNumber(value, 1, 65535, &number)) {
            *error = "--codepage needs a code page number, such as 932";
            return false;
        }
        o->codePage = static_cast<unsigned>(number);
    } else if (arg == "-j") {
        if (!TakeValue(args, i, arg, &value, error)) return false;
        if (!ParseNumber(value, 1, 1024, &number)) {
            *error = "-j needs a number of threads from 1 to 1024";
            return false;
        }
        o->jobs = static_cast<int>(number);
    } else {
        *error = "unknown option " + arg + " (zrk -h lists the options)";
        return false;
    }
    return true;
}

static bool CheckCombinations(const CliOptions& o, std::string* error);

bool ParseCommandLine(const std::vector<std::string>& args, CliOptions* o, std::string* error) {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (!ParseOption(args, &i, o, error)) return false;
        } else {
            operands.push_back(arg);
        }
    }
    if (o->help || o->version) return true;
    if (operands.empty()) {
        *error = "no command given (zrk -h shows how to use zrk)";
        return false;
    }
    const std::string& command = operands[0];
    if (command != "a" && command != "x" && command != "l" && command != "t" && command != "d") {
        *error = "unknown command '" + command + "': use a, x, l, t or d";
        return false;
    }
    o->command = static_cast<CliCommand>(command[0]);
    if (operands.size() < 2) {
        *error = "no archive named";
        return false;
    }
    o->archive = operands[1];
    o->paths.assign(operands.begin() + 2, operands.end());
    if (o->command == kCommandAdd && o->paths.empty()) {
        *error = "nothing to pack: name the files or folders after the archive";
        return false;
    }
    if (o->command == kCommandDelete && o->paths.empty()) {
        *error = "nothing to delete: name the entries after the archive";
        return false;
    }
    if (o->command == kCommandList && !o->paths.empty()) {
        *error = "unexpected argument '" + o->paths[0] + "'";
        return false;
    }
    return CheckCombinations(*o, error);
}

// Options that belong to some commands only, and what a pipe cannot do.
static bool CheckCombinations(const CliOptions& o, std::string* error) {
    if (o.command == kCommandAdd && o.archive == "-") {
        *error = "an archive cannot be written to a pipe: its start is completed last, "
                 "so name an archive file";
        return false;
    }
    if (o.archive == "-") {
        *error = "an archive cannot be read from a pipe: name the archive file";
        return false;
    }
    if (o.command == kCommandList && (!o.excludes.empty() || !o.excludeLists.empty())) {
        *error = "-x is an option of the commands a, x and t";
        return false;
    }
    if (o.toStandardOutput && o.command != kCommandExtract) {
        *error = "-so is an option of the command x";
        return false;
    }
    if (o.toStandardOutput && o.paths.empty()) {
        *error = "-so writes one file: name it after the archive";
        return false;
    }
    if (o.toStandardOutput && !o.outputFolder.empty()) {
        *error = "give either -so or -o, not both";
        return false;
    }
    if (o.technicalListing && o.command != kCommandList) {
        *error = "-slt is an option of the command l";
        return false;
    }
    if (o.passwordGiven && !o.keyFile.empty()) {
        *error = "give either a password (-p) or a key file (-k), not both";
        return false;
    }
    if (o.selfExtract && o.command != kCommandAdd) {
        *error = "--sfx is an option of the command a";
        return false;
    }
    return true;
}

const char* UsageText() {
    return "Usage:\n"
           "  zrk a [options] ARCHIVE PATH...      pack files and folders into ARCHIVE; when\n"
           "                                       ARCHIVE exists, update it: its entries stay, a\n"
           "                                       file of the same name replaces its entry\n"
           "  zrk x [options] ARCHIVE [NAME...]    unpack ARCHIVE, or only the entries NAME chooses\n"
           "  zrk l [options] ARCHIVE              list the contents of ARCHIVE\n"
           "  zrk t [options] ARCHIVE [NAME...]    check the files of ARCHIVE, writing nothing\n"
           "  zrk d [options] ARCHIVE NAME...      delete the entries NAME chooses\n"
           "x, l and t also take self-extracting executables.\n"
           "\n"
           "Options:\n"
           "  -0, -1, -2       a: no compression, per-file compression (default), solid\n"
           "  -p               ask for a password (typed without echo)\n"
           "  -pSECRET         use the password SECRET (--password=SECRET also works)\n"
           "  -k KEYFILE       use the contents of KEYFILE as the key (a: not an empty file)\n"
           "  -o DIR           x: unpack into DIR (default: the current folder)\n"
           "  -so              x: write the one file NAME chooses to standard output\n"
           "  -x PATTERN       a, x, t: leave out what PATTERN chooses (repeatable)\n"
           "  -x@LISTFILE      a, x, t: leave out what the patterns in LISTFILE choose,\n"
           "                   one pattern a line\n"
           "  -y               x: overwrite existing files without asking;\n"
           "                   a: replace a file at ARCHIVE that is not an archive\n"
           "  -n               x: never overwrite existing files (skip them)\n"
           "  -slt             l: one block of 'Key = value' lines per entry\n"
           "  --sfx            a: write a self-extracting executable\n"
           "  --codepage N     code page of the names in the archive (default 932)\n"
           "  -j N             codec threads to use (default: one per processor, as memory allows)\n"
           "  -v, -bb1         name every file as it is packed, unpacked or checked\n"
           "  -q               print nothing but warnings and errors\n"
           "  -h, --help       show this text\n"
           "  --version        show the version of zrk\n"
           "\n"
           "What an archive keeps: file contents, folders (empty ones too), last-write\n"
           "times and the read-only, hidden, system and archive attributes. Not kept:\n"
           "owners, permission modes, symbolic and hard links, devices, pipes, sockets.\n"
           "Unpacked files get the usual mode 0666 less the umask; read-only entries\n"
           "lose the write bits. What cannot be stored (a link, a folder that cannot be\n"
           "listed, a name with no exact form in the code page, a second input of the\n"
           "same stored name) is left out and named on standard error, exit status 1.\n"
           "A PATH of . or .. packs what that folder holds, each item under its name.\n"
           "\n"
           "Names and patterns are written as zrk l shows them, with / or \\ between\n"
           "folders. * matches any run of characters and ? any one character, both\n"
           "across folders: '*.txt' chooses every .txt file, 'src/*' everything below\n"
           "src, '*/*.txt' every .txt file inside a folder. Case matters. A folder's\n"
           "name chooses everything below it. Quote patterns so the shell leaves them\n"
           "alone. When packing, -x patterns apply to the names as they will be stored.\n"
           "\n"
           "Updating (a on an existing archive) and deleting (d) write a new archive beside\n"
           "the old one and put it in place only when it is complete. a gives the new\n"
           "archive the level and key of its command line, and -p or -k must open the old\n"
           "one as well; d keeps the archive's level and key. Entries of a per-file\n"
           "archive are copied as they are stored; a solid archive, or a change of level,\n"
           "decodes and codes them again. Only a regular file is ever replaced: a folder,\n"
           "device or symbolic link at ARCHIVE is an error.\n"
           "\n"
           "Exit status: 0 success; 1 finished with warnings (a damaged file, an entry\n"
           "refused for its name, a NAME that chose nothing); 2 failed.\n";
}

std::string VersionText() { return std::string("zrk ") + ZRK_VERSION + " (Zirkonpack)\n"; }
