/*
 * Passes bytes through stdio to standard output; a failed flush counts as 0 written, even after
 * fwrite took them all.
 */
#include "cli/standard_output.h"

#include <cstdio>

#include "cli/console.h"

StandardOutputStream::StandardOutputStream() { SetStandardOutputBinary(); }

uint32_t StandardOutputStream::Write(const void* buffer, uint32_t count) {
    const size_t written = std::fwrite(buffer, 1, count, stdout);
    if (written != count) return static_cast<uint32_t>(written);
    return std::fflush(stdout) == 0 ? count : 0;
}
