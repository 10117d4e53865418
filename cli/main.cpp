// zrk: the command-line archiver on the archive engine.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/messages.h"
#include "cli/zrk_commands.h"

// A command line that ParseCommandLine refuses ends here with an error, before help or version is
// looked at.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(args, &options, &error)) {
        PrintMessage(MessageKind::kError, error);
        return kExitFailure;
    }
    // Help wins over version when both are set, and neither gets as far as an archive.
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return kExitSuccess;
    }
    if (options.version) {
        std::fputs(VersionText().c_str(), stdout);
        return kExitSuccess;
    }
    return RunZrk(options);
}
