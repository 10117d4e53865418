#include "cli/listing.h"

#include <ctime>

#include "platform/file_info.h"
#include "platform/paths.h"
#include "platform/stored_names.h"

std::string DisplayName(const std::string& stored) {
    std::string native;
    if (StoredToNativeName(stored, &native)) return native;
    std::string spelled;
    char hex[8];
    for (unsigned char c : stored) {
        if (c >= 0x20 && c < 0x7F) {
            spelled += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            spelled += hex;
        }
    }
    return spelled;
}

std::string FormatFileTime(uint64_t fileTime) {
    const int64_t nanos = FileTimeToUnixNanos(fileTime);
    std::time_t seconds = static_cast<std::time_t>(nanos / 1000000000);
    if (nanos < 0 && nanos % 1000000000 != 0) --seconds;
    const std::tm* local = std::localtime(&seconds);
    char text[32];
    if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0) {
        return "(no valid time)";
    }
    return text;
}

std::string FormatAttributes(uint32_t a) {
    std::string text = ".....";
    if (a & kAttributeReadOnly) text[0] = 'R';
    if (a & kAttributeHidden) text[1] = 'H';
    if (a & kAttributeSystem) text[2] = 'S';
    if (a & kAttributeDirectory) text[3] = 'D';
    if (a & kAttributeArchive) text[4] = 'A';
    return text;
}

void PrintListing(const ArchiveEngine& engine, std::FILE* out) {
    std::fprintf(out, "%-19s %-5s %14s %14s  %s\n", "Date      Time", "Attr", "Size", "Packed", "Name");
    std::fprintf(out, "------------------- ----- -------------- --------------  ----\n");
    uint64_t totalPacked = 0;
    size_t files = 0, folders = 0;
    for (size_t i = 0; i < engine.entries.size(); ++i) {
        const EntryRecord& r = engine.entries[i];
        const bool folder = (r.attributes & kAttributeDirectory) != 0;
        folder ? ++folders : ++files;
        totalPacked += r.storedSize;
        std::string name = DisplayName(engine.entryNames[i]);
        if (folder) name += kPathSeparator;
        // A solid archive records no packed size per file.
        char packed[24];
        if (engine.solid) {
            std::snprintf(packed, sizeof packed, "%s", "-");
        } else {
            std::snprintf(packed, sizeof packed, "%llu", static_cast<unsigned long long>(r.storedSize));
        }
        std::fprintf(out, "%s %s %14llu %14s  %s\n", FormatFileTime(r.lastWriteTime).c_str(),
                     FormatAttributes(r.attributes).c_str(),
                     static_cast<unsigned long long>(r.unpackedSize), packed, name.c_str());
    }
    std::fprintf(out, "------------------- ----- -------------- --------------  ----\n");
    char packed[24];
    if (engine.solid) {
        std::snprintf(packed, sizeof packed, "%s", "solid");
    } else {
        std::snprintf(packed, sizeof packed, "%llu", static_cast<unsigned long long>(totalPacked));
    }
    std::fprintf(out, "%-25s %14llu %14s  %lu files, %lu folders\n", "",
                 static_cast<unsigned long long>(engine.totalUnpacked), packed, static_cast<unsigned long>(files), static_cast<unsigned long>(folders));
}
