/*
 * Writes each message as one line on standard error, flushed on both sides to keep it in order
 * with standard output.
 */
#include "cli/messages.h"

#include <cstdio>

#include "cli/listing.h"

static const char* PrefixOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::kError: return "error";
    case MessageKind::kWarning: return "warning";
    default: return "note";
    }
}

void PrintMessage(MessageKind kind, const std::string& text) {
    // Buffered standard output goes out first, or text printed earlier could appear after the
    // message.
    std::fflush(stdout);
    std::fprintf(stderr, "zrk: %s: %s\n", PrefixOf(kind), text.c_str());
    std::fflush(stderr);
}

std::string QuotedName(const std::string& name) { return "'" + EscapeControlCharacters(name) + "'"; }

std::string CountOf(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
