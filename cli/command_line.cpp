/*
 * Turns the arguments into a CliOptions and supplies the usage and version texts. ParseCommandLine
 * walks the arguments once: ReadSwitch looks each switch up in kSwitches, ApplySwitch stores its
 * effect in the options, and what is left becomes the command, the archive and the paths. Checks
 * that depend on the command or on several switches together wait until the walk is over, because
 * switches may stand before or after the operands. The first problem ends parsing with false and a
 * message in *error, and the options applied up to then stay set.
 */
#include "cli/command_line.h"

#include <cstdlib>
#include <cstring>


// Every switch zrk knows: how it is written, whether it takes a value, and
// the commands that use it. A value is taken attached (-oDIR, -j4,
// --codepage=932) or as the next argument (-o DIR, -j 4, --codepage 932);
// -p takes its value attached only, since -p alone asks for the password.
enum SwitchId {
    // An id stands for an effect, not a spelling: -h and --help share one, and so do -0, -1 and
    // -2, which ApplySwitch tells apart by the typed text.
    kSwitchHelp, kSwitchVersion, kSwitchLevel, kSwitchPassword, kSwitchKeyFile, kSwitchOutput,
    kSwitchStandardOutput, kSwitchExclude, kSwitchOverwrite, kSwitchSkip, kSwitchTechnical,
    kSwitchQuiet, kSwitchVerbose, kSwitchNormal, kSwitchSelfExtract, kSwitchCodePage, kSwitchJobs,
    kSwitchNoWait,
};

// One row per spelling. The same id may appear in several rows, and each row carries its own value
// rule and command letters, so a change to one spelling has to be repeated in the others.
struct SwitchSpec {
    SwitchId id;
    // The second character decides the form: a dash there makes the switch long, and its attached
    // value then needs an equals sign.
    const char* name;       // "-o", "--codepage"
    // False for -p although it can carry a value: true would make a bare -p swallow the next
    // argument. ReadSwitch makes the exception for the attached form.
    bool takesValue;
    // Searched for the command's letter, so the order of the letters matters only for the error
    // message, which lists them as they stand here.
    const char* commands;   // letters of the commands that use it; "" all of them
};

// A new switch needs a row here, a case in ApplySwitch and a line in UsageText; nothing ties the
// three together. A short name that takes a value also claims every longer argument that starts
// with it and is not an exact name: -jobs is read as -j with the value "obs", which the number
// check then refuses.
static const SwitchSpec kSwitches[] = {
    {kSwitchHelp, "-h", false, ""},
    {kSwitchHelp, "--help", false, ""},
    {kSwitchVersion, "--version", false, ""},
    {kSwitchLevel, "-0", false, "a"},
    {kSwitchLevel, "-1", false, "a"},
    {kSwitchLevel, "-2", false, "a"},
    {kSwitchPassword, "-p", false, "axeltd"},
    {kSwitchPassword, "--password", true, "axeltd"},
    {kSwitchKeyFile, "-k", true, "axeltd"},
    {kSwitchKeyFile, "--keyfile", true, "axeltd"},
    {kSwitchOutput, "-o", true, "xe"},
    {kSwitchStandardOutput, "-so", false, "xe"},
    {kSwitchExclude, "-x", true, "axeltd"},
    {kSwitchOverwrite, "-y", false, "axed"},
    {kSwitchSkip, "-n", false, "xe"},
    {kSwitchTechnical, "-slt", false, "l"},
    {kSwitchQuiet, "-q", false, "axetd"},
    {kSwitchVerbose, "-v", false, "axetd"},
    {kSwitchVerbose, "-bb1", false, "axetd"},
    {kSwitchNormal, "-bb0", false, "axetd"},
    {kSwitchSelfExtract, "--sfx", false, "a"},
    {kSwitchNoWait, "--no-wait", false, "ad"},
    {kSwitchCodePage, "--codepage", true, ""},
    {kSwitchJobs, "-j", true, "axetd"},
};

// One switch as the user gave it.
struct GivenSwitch {
    // Points into the static table, so copies of a GivenSwitch stay valid for the whole run.
    const SwitchSpec* spec;
    // Also decides meaning, not only wording: ApplySwitch reads the level digit from it,
    // recognises a bare -p by it and tells -x with a separate value from the attached form.
    std::string typed;  // the argument as typed, for messages
    // Empty for a switch without a value and for a bare -p, but also for a value given as empty,
    // as in --codepage= or -o "".
    std::string value;
};

// Accepts a decimal number only when the whole text is consumed and it lies in low..high, both
// included. On failure *value is left untouched. "4x" fails because parsing stops at the x.
static bool ParseNumber(const std::string& text, long low, long high, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // A number too large for long comes back from strtol as the largest long, which is above the
    // limits used here, so overflow is refused by the range test without looking at errno.
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

// Finds the switch `args[*i]` names and its value. Exact names come first,
// so that -so and -slt are never read as -s with a value.
static bool ReadSwitch(const std::vector<std::string>& args, size_t* i, GivenSwitch* given, std::string* error) {
    const std::string& arg = args[*i];
    given->typed = arg;
    // First pass: the whole argument must equal a name. Only here can a value come from the next
    // argument.
    for (const SwitchSpec& spec : kSwitches) {
        if (arg != spec.name) continue;
        given->spec = &spec;
        if (!spec.takesValue) return true;
        // A switch that needs a value cannot be the last argument. The message shows both forms,
        // with an equals sign only for long names: "-o VALUE or -oVALUE", "--codepage VALUE or
        // --codepage=VALUE".
        if (*i + 1 >= args.size()) {
            *error = std::string(spec.name) + " needs a value: " + spec.name + " VALUE or " + spec.name +
                     (spec.name[1] == '-' ? "=VALUE" : "VALUE");
            return false;
        }
        // Advancing the caller's index keeps the value from being read again as an operand or
        // switch. The next argument is taken whatever it looks like, so -o -y names a folder
        // called -y.
        given->value = args[++*i];
        return true;
    }
    // Second pass: a name followed directly by its value.
    for (const SwitchSpec& spec : kSwitches) {
        const size_t length = std::strlen(spec.name);
        const bool isLong = spec.name[1] == '-';
        // Equal length is excluded too, since an argument identical to a name was already handled
        // by the first pass.
        if (arg.size() <= length || arg.compare(0, length, spec.name) != 0) continue;
        // Without this test --codepages would count as --codepage with the value "s" instead of as
        // an unknown option.
        if (isLong && arg[length] != '=') continue;
        // -p's value is attached only; other short switches without a value
        // take none.
        if (!spec.takesValue && spec.id != kSwitchPassword) continue;
        given->spec = &spec;
        // For a long name the equals sign is skipped as well: --codepage=932 has a name of 10
        // characters, so the value starts at 11 and is "932". For -j4 it starts at 2 and is "4".
        given->value = arg.substr(length + (isLong ? 1 : 0));
        return true;
    }
    *error = "unknown option " + arg + " (zrk -h lists the options)";
    return false;
}

// A path switch, given once or again with the same path, into *held. False
// with a message when it has no path (`needsPath`) or a second, other one
// (naming `what` it gives).
static bool TakeOnePath(const GivenSwitch& g, std::string* held, const std::string& needsPath, const char* what,
                        std::string* error) {
    // Refusing an empty path also lets an empty *held mean "not given yet" in the test below.
    if (g.value.empty()) {
        *error = needsPath;
        return false;
    }
    // Paths are compared as text, so out and ./out count as two different folders even though they
    // name the same one.
    if (!held->empty() && *held != g.value) {
        *error = std::string("give one ") + what + ": '" + *held + "' and '" + g.value + "' were both given";
        return false;
    }
    *held = g.value;
    return true;
}

// Applies one switch to the options. False with a message when its value
// is wrong or it contradicts a switch given before.
static bool ApplySwitch(const GivenSwitch& g, CliOptions* o, std::string* error) {
    long number = 0;
    switch (g.spec->id) {
    case kSwitchHelp: o->help = true; break;
    case kSwitchVersion: o->version = true; break;
    case kSwitchLevel: {
        // Relies on the level switches being a dash and one digit: the second character of -2
        // gives '2' - '0' = 2.
        const int level = g.typed[1] - '0';
        // The flag is needed because the level alone cannot show whether it was chosen or is still
        // the initial value. Repeating the same level passes.
        if (o->levelGiven && o->level != level) {
            *error = "give one level: -" + std::to_string(o->level) + " and " + g.typed + " contradict each other";
            return false;
        }
        o->level = level;
        o->levelGiven = true;
        break;
    }
    case kSwitchPassword: {
        // Only the bare -p asks for the password. An empty value given with --password= does not,
        // though g.value is empty in both cases.
        const bool prompt = g.typed == "-p";
        // Two requests to prompt agree, and so do -pabc and --password abc. A prompt together with
        // a given password conflicts, because what will be typed is not known yet, and so do two
        // different passwords.
        if (o->passwordGiven && (prompt != o->promptPassword || (!prompt && o->password != g.value))) {
            *error = "give the password once: " + g.typed + " differs from the password given before";
            return false;
        }
        o->passwordGiven = true;
        o->promptPassword = prompt;
        o->password = g.value;
        break;
    }
    case kSwitchKeyFile:
        if (!TakeOnePath(g, &o->keyFile, g.typed + " needs the name of a key file", "key file", error)) return false;
        break;
    case kSwitchOutput:
        if (!TakeOnePath(g, &o->outputFolder, "-o needs a folder", "output folder", error)) return false;
        break;
    case kSwitchStandardOutput: o->toStandardOutput = true; break;
    case kSwitchExclude:
        if (g.value.size() > 1 && g.value[0] == '@' && g.typed != "-x") {
            o->excludeLists.push_back(g.value.substr(1));
        } else if (g.value.size() > 1 && g.value[0] == '!' && g.typed != "-x") {
            o->excludes.push_back(g.value.substr(1));
        } else if (g.value.empty()) {
            *error = "-x needs a pattern";
            return false;
        } else {
            o->excludes.push_back(g.value);
        }
        break;
    case kSwitchOverwrite:
    case kSwitchSkip: {
        // Both switches write the same field, so any value other than kExistingAsk shows that one
        // of them came before. The same one given twice is accepted.
        const ExistingFilePolicy policy = g.spec->id == kSwitchOverwrite ? kExistingOverwriteAll : kExistingSkipAll;
        if (o->existing != kExistingAsk && o->existing != policy) {
            *error = "give either -y (overwrite) or -n (skip existing files), not both";
            return false;
        }
        o->existing = policy;
        break;
    }
    case kSwitchTechnical: o->technicalListing = true; break;
    case kSwitchQuiet:
    case kSwitchVerbose:
    case kSwitchNormal: {
        // -v and -bb1 map to the same level and may be combined, while -v with -bb0 is refused.
        const int verbosity = g.spec->id == kSwitchQuiet     ? kVerbosityQuiet
                              : g.spec->id == kSwitchVerbose ? kVerbosityNames
                                                             : kVerbosityNormal;
        // verbosityGiven lets -bb0 count as a choice even though it selects what the usage text
        // calls the default; without the flag a first switch could not be told from a
        // contradiction.
        if (o->verbosityGiven && o->verbosity != verbosity) {
            *error = "give one of -q, -bb0 and -v (-bb1): they contradict each other";
            return false;
        }
        o->verbosity = verbosity;
        o->verbosityGiven = true;
        break;
    }
    case kSwitchSelfExtract: o->selfExtract = true; break;
    case kSwitchNoWait: o->noWait = true; break;
    case kSwitchCodePage:
        // Checks only the range. Whether the system can use the code page is not tested here.
        if (!ParseNumber(g.value, 1, 65535, &number)) {
            *error = "--codepage needs a code page number, such as 932";
            return false;
        }
        // The range check above guarantees that the value fits, and codePageGiven records that the
        // number was chosen by the user.
        o->codePage = static_cast<unsigned>(number);
        o->codePageGiven = true;
        break;
    case kSwitchJobs:
        if (!ParseNumber(g.value, 1, 1024, &number)) {
            *error = "-j needs a number of threads from 1 to 1024";
            return false;
        }
        // At most 1024 after the check, so narrowing from long to int loses nothing.
        o->jobs = static_cast<int>(number);
        break;
    }
    return true;
}

// Spells out command letters for a message: "axed" becomes "a, x, e and d", "ad" becomes "a and
// d", and a single letter stands alone.
static std::string CommandList(const char* letters) {
    std::string list;
    for (size_t i = 0; letters[i] != '\0'; ++i) {
        // Looking one letter ahead finds the last one, which gets " and " before it. The read
        // stays inside the string because letters[i] is not the terminator, so at worst the
        // terminator itself is read.
        if (!list.empty()) list += letters[i + 1] == '\0' ? " and " : ", ";
        list += letters[i];
    }
    return list;
}

// Each switch must be one the command uses.
static bool CheckSwitchesOfCommand(const std::vector<GivenSwitch>& given, char command, std::string* error) {
    // Goes through the switches in the order typed, so the message names the first one that does
    // not fit.
    for (const GivenSwitch& g : given) {
        const char* commands = g.spec->commands;
        // An empty list admits every command. With the command l, -y is refused because "axed" has
        // no l in it.
        if (commands[0] == '\0' || std::strchr(commands, command) != nullptr) continue;
        *error = std::string(g.spec->name) + " is not an option of the command " + command + " (it is one of " +
                 CommandList(commands) + ")";
        return false;
    }
    return true;
}

// Declared ahead because ParseCommandLine calls it last but stands before its definition.
static bool CheckCombinations(const CliOptions& o, std::string* error);

// The length test comes first for a reason: strchr also finds the terminator, so an empty word
// would otherwise pass as a command.
static bool IsCommand(const std::string& word) {
    return word.size() == 1 && std::strchr("axeltd", word[0]) != nullptr;
}

// args must not include the program name, since the first operand is taken as the command. *o is
// not reset here and the conflict checks read it, so it has to arrive with its initial values.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions* o, std::string* error) {
    std::vector<std::string> operands;
    std::vector<GivenSwitch> given;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first -- is dropped; after it everything is an operand, even another --, which
        // allows names that start with a dash. A lone - is too short to be a switch and becomes an
        // operand too, so that CheckCombinations can refuse it as an archive with a fitting
        // message.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            GivenSwitch g;
            // ReadSwitch may move i past a value. Applying each switch at once means that
            // contradictions are reported at the later of the two switches.
            if (!ReadSwitch(args, &i, &g, error) || !ApplySwitch(g, o, error)) return false;
            // Kept until the command is known, since it may come after its switches, as in zrk -q
            // t docs.zrk.
            given.push_back(g);
        } else {
            operands.push_back(arg);
        }
    }
    // Help and version need no command, so they return before the operands are looked at. A wrong
    // switch anywhere on the line has already failed in the loop, even next to -h.
    if (o->help || o->version) return true;
    if (operands.empty()) {
        *error = "no command given (zrk -h shows how to use zrk)";
        return false;
    }
    const std::string& command = operands[0];
    if (!IsCommand(command)) {
        *error = "unknown command '" + command + "': use a, x, e, l, t or d";
        return false;
    }
    // The cast works only while the values of CliCommand are the command letters themselves;
    // CheckSwitchesOfCommand also receives the value as a character.
    o->command = static_cast<CliCommand>(command[0]);
    // Runs before the archive is asked for, so zrk l -y complains about -y and not about the
    // missing archive.
    if (!CheckSwitchesOfCommand(given, o->command, error)) return false;
    if (operands.size() < 2) {
        *error = "no archive named: zrk " + command + " ARCHIVE" + (o->command == kCommandAdd ? " PATH..." : "");
        return false;
    }
    o->archive = operands[1];
    // With only a command and an archive the range is empty and so is paths, which the usage text
    // describes as the whole archive for x, e, l and t.
    o->paths.assign(operands.begin() + 2, operands.end());
    if (o->command == kCommandAdd && o->paths.empty()) {
        *error = "nothing to pack: name the files or folders after the archive";
        return false;
    }
    // An empty list must not reach deletion, where it could be taken for every entry.
    if (o->command == kCommandDelete && o->paths.empty()) {
        *error = "nothing to delete: name the entries after the archive";
        return false;
    }
    return CheckCombinations(*o, error);
}

// What the switches cannot mean together, and what a pipe cannot do.
static bool CheckCombinations(const CliOptions& o, std::string* error) {
    // Tested before the general case below, which would also catch it but would speak of reading
    // an archive rather than writing one.
    if (o.command == kCommandAdd && o.archive == "-") {
        *error = "an archive cannot be written to a pipe: its start is completed last, "
                 "so name an archive file";
        return false;
    }
    if (o.archive == "-") {
        *error = "an archive cannot be read from a pipe: name the archive file";
        return false;
    }
    // Only ensures that at least one name is there. Whether the names choose exactly one file
    // depends on the archive's contents, which are not known here.
    if (o.toStandardOutput && o.paths.empty()) {
        *error = "-so writes one file: name it after the archive";
        return false;
    }
    if (o.toStandardOutput && !o.outputFolder.empty()) {
        *error = "give either -so or -o, not both";
        return false;
    }
    // Any value other than kExistingAsk means that -y or -n was given.
    if (o.toStandardOutput && o.existing != kExistingAsk) {
        *error = "-so writes no file, so -y and -n mean nothing with it";
        return false;
    }
    // Uses the flag and not the password text, which is empty when a bare -p asks for it later.
    if (o.passwordGiven && !o.keyFile.empty()) {
        *error = "give either a password (-p) or a key file (-k), not both";
        return false;
    }
    return true;
}

// The pieces are joined into one string literal, so the pointer stays valid for the whole run and
// the caller must not free it. The command letters beside each option repeat those in kSwitches
// and have to be changed with them. A backslash to be printed is doubled: a single one before xNN
// would start a hexadecimal escape.
const char* UsageText() {
    return "Usage:\n"
           "  zrk a [options] ARCHIVE PATH...      pack files and folders into ARCHIVE; when\n"
           "                                       ARCHIVE exists, update it: its entries stay, a\n"
           "                                       file of the same name replaces its entry\n"
           "  zrk x [options] ARCHIVE [NAME...]    unpack ARCHIVE, or only the entries NAME chooses\n"
           "  zrk e [options] ARCHIVE [NAME...]    as x, but every file straight into the output\n"
           "                                       folder, without its stored folders; two files\n"
           "                                       of one name meet as an existing file does\n"
           "  zrk l [options] ARCHIVE [NAME...]    list the contents of ARCHIVE, or the\n"
           "                                       entries NAME chooses\n"
           "  zrk t [options] ARCHIVE [NAME...]    check the files of ARCHIVE, writing nothing\n"
           "  zrk d [options] ARCHIVE NAME...      delete the entries NAME chooses\n"
           "x, e, l and t also take self-extracting executables.\n"
           "\n"
           "Options (the commands that take each; any other command refuses it):\n"
           "  -0, -1, -2       a: no compression, per-file compression (default), solid\n"
           "  -p               a x e l t d: ask for a password (typed without echo)\n"
           "  -pSECRET, --password=SECRET, --password SECRET\n"
           "                   a x e l t d: use the password SECRET\n"
           "  -k KEYFILE, -kKEYFILE, --keyfile[=]KEYFILE\n"
           "                   a x e l t d: use the contents of KEYFILE as the key\n"
           "                   (a: not an empty file); not together with -p\n"
           "  -o DIR, -oDIR    x e: unpack into DIR (default: the current folder)\n"
           "  -so              x e: write the one file NAME chooses to standard output\n"
           "  -x PATTERN, -xPATTERN, -x!PATTERN\n"
           "                   a x e l t d: leave out what PATTERN chooses (repeatable)\n"
           "  -x@LISTFILE      a x e l t d: leave out what the patterns in LISTFILE\n"
           "                   choose, one pattern a line\n"
           "  -y               x e: overwrite existing files without asking;\n"
           "                   a: replace a file at ARCHIVE that is not an archive\n"
           "                   (never a damaged archive);\n"
           "                   d: delete even when the names choose every entry\n"
           "  -n               x e: never overwrite existing files (skip them); not with -y\n"
           "  -slt             l: one block of 'Key = value' lines per entry\n"
           "  --sfx            a: write a self-extracting executable\n"
           "  --no-wait        a d: fail at once when another run is writing ARCHIVE\n"
           "                   (without it, zrk waits for that run to finish)\n"
           "  --codepage N, --codepage=N\n"
           "                   all: code page of the names in the archive (default 932);\n"
           "                   one this system cannot use is refused (zrk.exe uses\n"
           "                   the system's ANSI code page only)\n"
           "  -j N, -jN        a x e t d: codec threads (default: one per processor, as\n"
           "                   memory allows)\n"
           "  -v, -bb1         a x e t d: name every file as it is packed, unpacked or checked\n"
           "  -bb0             a x e t d: the default: progress and a closing line\n"
           "  -q               a x e t d: print nothing but warnings and errors\n"
           "                   (one of -q, -bb0 and -v)\n"
           "  -h, --help       show this text\n"
           "  --version        show the version of zrk\n"
           "A value is given attached (-oDIR, --codepage=932) or as the next argument\n"
           "(-o DIR, --codepage 932); -p takes its value attached only. A switch given\n"
           "twice with different values is an error, as are -y with -n and -p with -k.\n"
           "\n"
           "Messages go to standard error as 'zrk: error: ...' (the run fails),\n"
           "'zrk: warning: ...' (exit status 1) or 'zrk: note: ...'; names in them are\n"
           "written as zrk l shows them, control characters as \\xNN.\n"
           "\n"
           "What an archive keeps: file contents, folders (empty ones too), last-write\n"
           "times and the read-only, hidden, system and archive attributes. Not kept:\n"
           "owners, permission modes, symbolic and hard links, devices, pipes, sockets.\n"
           "Unpacked files get the usual mode 0666 less the umask; read-only entries\n"
           "lose the write bits. What cannot be stored (a link, a folder that cannot be\n"
           "listed, a name with no exact form in the code page, a second input of the\n"
           "same stored name) is left out and named on standard error, exit status 1.\n"
           "\n"
           "What a is given is stored as typed, as zip, tar and 7-Zip do: a relative\n"
           "PATH keeps its path, cleaned of ./ and of leading ../ (src/a.txt is stored\n"
           "as src/a.txt, ./src as src, ../lib/b.txt as lib/b.txt); an absolute PATH is\n"
           "stored from its last part (/home/me/photos as photos/...). A PATH of . or ..\n"
           "(or dir/.) packs what that folder holds, below the folder's cleaned path.\n"
           "So zrk a day.zrk src/a.txt again updates the entry src/a.txt.\n"
           "\n"
           "Names and patterns (x, e, l, t, d and -x alike) are written as zrk l shows\n"
           "the names, with / or \\ between folders. * matches any run of characters and\n"
           "? any one character, neither across a /: 'src/*.txt' chooses the .txt files\n"
           "in src, not in src/sub. A part that is ** alone matches any number of\n"
           "folders: '**/*.txt' chooses every .txt file at any depth, 'src/**/a.txt'\n"
           "every a.txt below src. A folder's name chooses everything below it, so\n"
           "'*' chooses everything. Case matters; a leading ./ is ignored. Quote\n"
           "patterns so the shell leaves them alone. When packing, -x patterns meet\n"
           "the names as they will be stored; an absolute -x path below a PATH is\n"
           "taken as the stored name it gives. A name or -x pattern that chooses\n"
           "nothing is a warning naming it. d that would delete every entry needs -y.\n"
           "\n"
           "Updating (a on an existing archive) and deleting (d) write a new archive beside\n"
           "the old one and put it in place only when it is complete. Both keep the\n"
           "archive's level unless a gives another (-0, -1, -2); a protected archive\n"
           "needs its key (-p or -k), which protects the updated one too, and a key\n"
           "given for an archive without one protects every entry. a says so in a note\n"
           "when it changes the level or the protection. Entries of a per-file\n"
           "archive are copied as they are stored; a solid archive, or a change of level,\n"
           "decodes and codes them again; every entry carried over is checked against its\n"
           "CRC first, and a damaged one stops the update. Only a regular file that you\n"
           "may write is ever replaced: a folder, device, symbolic link or read-only file\n"
           "at ARCHIVE is an error. The new archive keeps the old one's permission bits\n"
           "(and group, where allowed). One run at a time writes an archive: the others\n"
           "wait for its lock file ARCHIVE.lock, also across machines on a shared folder\n"
           "whose server keeps locks.\n"
           "\n"
           "Examples:\n"
           "  zrk a docs.zrk docs -x '**/*.tmp'\n"
           "      pack the folder docs (stored as docs/...), without .tmp files\n"
           "  zrk a docs.zrk docs/readme.txt\n"
           "      update one file: it replaces the entry docs/readme.txt\n"
           "  zrk l docs.zrk 'docs/*.txt'\n"
           "      list the .txt files directly in docs\n"
           "  zrk t -q docs.zrk && echo fine\n"
           "      check an archive in a script\n"
           "  zrk x docs.zrk -o restored\n"
           "      unpack everything below the folder restored\n"
           "  zrk x -y docs.zrk 'docs/**/*.txt' -o restored\n"
           "      the .txt files at any depth, overwriting\n"
           "  zrk e -n docs.zrk docs/readme.txt -o flat\n"
           "      one file, without its folders, keeping what is there\n"
           "  zrk x -so docs.zrk docs/readme.txt > readme.copy\n"
           "      one file's bytes to standard output\n"
           "  zrk l -slt docs.zrk | grep '^CRC = '\n"
           "      the CRC of every entry\n"
           "  zrk d -v docs.zrk docs/old\n"
           "      delete the entries below docs/old, naming them\n"
           "  zrk a -2 -pSECRET solid.zrk docs\n"
           "      a solid archive protected by a password\n"
           "\n"
           "Unpacking writes every entry it can: one that cannot be written (its path\n"
           "taken by an earlier entry, by a folder or file already there, a name too\n"
           "long or not valid on this system) is named with the cause, the rest goes on.\n"
           "\n"
           "Exit status:\n"
           "  0  success\n"
           "  1  finished with warnings: something skipped or left out by rule (an entry\n"
           "     refused for its name, an input left out when packing, a NAME that chose\n"
           "     nothing)\n"
           "  2  failed: a damaged file (checksum mismatch or unreadable data) in x, t or\n"
           "     x -so, an entry that could not be written, an archive that cannot be\n"
           "     read or written, a wrong key, a wrong command line\n";
}

// Starting from a std::string makes each + a string concatenation; two plain character pointers
// could not be added.
std::string VersionText() { return std::string("zrk ") + ZRK_VERSION + " (Zirkonpack)\n"; }
