// Test tool: writes a self-extracting executable from the embedded stub.
//   sfx_maker OUTPUT.exe SOURCE... [-p PASSWORD] [-k KEYTEXT] [-f FLAG TEXT]...
// -f switches the marker options on and sets flag FLAG (0 to 6) with TEXT
// (ignored for flags 0 and 6). Exit code 0 on success.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/self_extract_format.h"
#include "archive_test_support.h"
#include "stub/stub_image.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sfx_maker OUTPUT.exe SOURCE... [-p PASSWORD] [-f FLAG TEXT]...\n");
        return 2;
    }
    int optionsOn = 0;
    int flags[kSelfExtractFlagCount] = {0, 0, 0, 0, 0, 0, 0};
    std::string texts[kSelfExtractFlagCount];
    std::string key;
    std::vector<std::string> sources;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-p" && i + 1 < argc) {
            key = argv[++i];
        } else if (arg == "-f" && i + 2 < argc) {
            const int flag = std::atoi(argv[++i]);
            if (flag < 0 || flag >= kSelfExtractFlagCount) return 2;
            optionsOn = 1;
            flags[flag] = 1;
            texts[flag] = argv[++i];
        } else {
            sources.push_back(arg);
        }
    }
    std::vector<uint8_t> prefix;
    if (!BuildSelfExtractPrefix(kStubImage, kStubImageSize, optionsOn, flags, texts, &prefix)) {
        std::fprintf(stderr, "sfx_maker: no stub in this build, or an option text too long\n");
        return 1;
    }
    EngineOptions options = PackOptions(argv[1], sources);
    SetEnginePrefix(options, prefix);
    if (!key.empty()) SetEngineKeyText(options, kCryptoPassword, key);
    const bool ok = BuildArchiveWith(options);
    if (!ok) std::fprintf(stderr, "sfx_maker: building %s failed\n", argv[1]);
    return ok ? 0 : 1;
}
