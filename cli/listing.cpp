/*
 * Turns an opened archive's records into text, either a table with a line of totals or blocks of
 * Key = value lines. Both printers take the same path: they spell the stored names for display,
 * sort indices by those names, skip entries that were not chosen, then format the fields of the
 * rest. The engine must have opened its archive before, since its facts and results are read here
 * and not changed. Names are escaped before they are sorted, and the sort relies on that.
 */
#include "cli/listing.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "archive/entry_patterns.h"
#include "cli/messages.h"
#include "platform/file_info.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "platform/stored_names.h"

// Rewrites only the control bytes. In UTF-8 a C1 control is two bytes, C2 and then 80 to 9F, so
// the test looks one byte ahead; in other encodings C2 may be an ordinary character and is left
// alone. A name holding ESC and [2J comes out as \x1B[2J.
std::string EscapeControlCharacters(const std::string& text) {
    const bool utf8 = NativeNameEncoding() == NameEncoding::kUtf8;
    std::string escaped;
    char hex[12];
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Past the end next is 0, which lies outside 80 to 9F, so a C2 that is the last byte is
        // copied as it is.
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            escaped += hex;
        } else if (utf8 && c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            std::snprintf(hex, sizeof hex, "\\xC2\\x%02X", next);
            escaped += hex;
            // The second byte is already spelled out; without this step the next round would copy
            // it raw as well.
            ++i;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

// Falls back to bytes when the stored name cannot be converted: printable ASCII stays and the rest
// is spelled, so the bytes 41 82 show as A\x82.
std::string DisplayName(const std::string& stored) {
    std::string native;
    if (StoredToNativeName(stored, &native)) return EscapeControlCharacters(native);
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
    // Division drops the fraction towards zero, which before 1970 means a later second: -1.5 s
    // gives -1 and is moved down to -2.
    if (nanos < 0 && nanos % 1000000000 != 0) --seconds;
    const std::tm* local = std::localtime(&seconds);
    char text[32];
    // localtime gives null for a time it cannot represent, and after a 0 from strftime the buffer
    // must not be read.
    if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0) {
        return "(no valid time)";
    }
    return text;
}

// Counted here rather than with gmtime, which the C runtime of Windows 95
// does not have: days since 1601-01-01 to a civil date (proleptic Gregorian).
std::string FormatFileTimeUtc(uint64_t fileTime) {
    // File times count steps of 100 ns, 10000000 to the second; anything below a second is
    // dropped.
    const uint64_t totalSeconds = fileTime / 10000000u;
    const uint64_t secondOfDay = totalSeconds % 86400u;
    // Days since 0000-03-01, so that a leap day ends its year.
    const uint64_t days = totalSeconds / 86400u + 584694u;
    // The calendar repeats after 400 years, which are 146097 days. File time 0 has days = 584694,
    // so era is 4 and dayOfEra 306.
    const uint64_t era = days / 146097u;
    const uint64_t dayOfEra = days % 146097u;
    // Leap days are taken out before the division by 365: one per 1460 days, given back per 36524,
    // and taken again on the era's last day, which so stays in year 399.
    const uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460u + dayOfEra / 36524u - dayOfEra / 146096u) / 365u;
    const uint64_t dayOfYear = dayOfEra - (365u * yearOfEra + yearOfEra / 4u - yearOfEra / 100u);
    // Counted from March, five months in a row take 153 days, so the month comes from a division.
    // Day 306 gives 1532 / 153 = 10, which is January, and its day is 306 - 306 + 1 = 1.
    const uint64_t monthFromMarch = (5u * dayOfYear + 2u) / 153u;
    const unsigned day = static_cast<unsigned>(dayOfYear - (153u * monthFromMarch + 2u) / 5u + 1u);
    const unsigned month = static_cast<unsigned>(monthFromMarch < 10u ? monthFromMarch + 3u : monthFromMarch - 9u);
    // January and February end the year that began in March, so they belong to the next civil
    // year: 0 + 4 * 400 + 1 = 1601 for file time 0.
    const unsigned long long year = yearOfEra + era * 400u + (month <= 2u ? 1u : 0u);
    char text[48];
    std::snprintf(text, sizeof text, "%04llu-%02u-%02uT%02u:%02u:%02uZ", year, month, day,
                  static_cast<unsigned>(secondOfDay / 3600u), static_cast<unsigned>(secondOfDay / 60u % 60u),
                  static_cast<unsigned>(secondOfDay % 60u));
    return text;
}

// Each letter has its own place, so the column lines up: read-only with archive gives R...A.
std::string FormatAttributes(uint32_t a) {
    std::string text = ".....";
    if (a & kAttributeReadOnly) text[0] = 'R';
    if (a & kAttributeHidden) text[1] = 'H';
    if (a & kAttributeSystem) text[2] = 'S';
    if (a & kAttributeDirectory) text[3] = 'D';
    if (a & kAttributeArchive) text[4] = 'A';
    return text;
}

const char* LevelName(int level) {
    static const char* const kNames[] = {"stored", "per-file", "solid"};
    return level >= 0 && level <= 2 ? kNames[level] : "?";
}

// Listed: every entry, or those the names chose (entryChoice).
static bool IsShown(const ArchiveEngine& engine, size_t i) {
    // An empty choice means that none was made. It must be tested first, as there is then no flag
    // at index i.
    return engine.EntryChoice().empty() || engine.EntryChoice()[i];
}

// Entries in the order of their paths, folder by folder: a separator sorts
// before every other character, so "a/b" comes before "a-b" and "a.txt".
static std::vector<size_t> PathOrder(const std::vector<std::string>& displayNames) {
    std::vector<std::string> keys(displayNames);
    for (std::string& key : keys) {
        for (char& c : key) {
            // '\x01' cannot clash with a character of a name, because DisplayName has already
            // escaped the control bytes.
            if (c == kPathSeparator) c = '\x01';
        }
    }
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted, not the names, so that they still lead to the matching record and
    // choice. Entries with equal names keep their archive order.
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    return order;
}

// Rounds to the nearest whole percent: 2 of 3 bytes is 66.67 + 0.5, cut to 67. Working in double
// keeps the product with 100 from overflowing, and an unpacked size of 0 is never divided by.
static std::string Ratio(uint64_t packed, uint64_t unpacked) {
    if (unpacked == 0) return "ratio -";
    return "ratio " + std::to_string(static_cast<unsigned long long>(
                          static_cast<double>(packed) * 100.0 / static_cast<double>(unpacked) + 0.5)) +
           "%";
}

void PrintListing(const ArchiveEngine& engine, const ArchiveFileFacts& facts, std::FILE* out) {
    std::fprintf(out, "%-19s %-5s %14s %14s  %s\n", "Date      Time", "Attr", "Size", "Packed", "Name");
    std::fprintf(out, "------------------- ----- -------------- --------------  ----\n");
    std::vector<std::string> names(engine.Results().entries.size());
    for (size_t i = 0; i < names.size(); ++i) names[i] = DisplayName(engine.Results().entryNames[i]);
    uint64_t totalPacked = 0, totalUnpacked = 0;
    size_t files = 0, folders = 0;
    for (size_t i : PathOrder(names)) {
        if (!IsShown(engine, i)) continue;
        const EntryRecord& r = engine.Results().entries[i];
        // Totals and counts cover the shown entries only, because skipped ones never reach this
        // point.
        totalUnpacked += r.unpackedSize;
        const bool folder = IsFolderAttributes(r.attributes);
        folder ? ++folders : ++files;
        totalPacked += r.storedSize;
        std::string name = names[i];
        if (folder) name += kPathSeparator;
        // A solid archive records no packed size per file.
        char packed[24];
        if (engine.Facts().solid) {
            std::snprintf(packed, sizeof packed, "%s", "-");
        } else {
            std::snprintf(packed, sizeof packed, "%llu", static_cast<unsigned long long>(r.storedSize));
        }
        std::fprintf(out, "%s %s %14llu %14s  %s\n", FormatFileTime(r.lastWriteTime).c_str(),
                     FormatAttributes(r.attributes).c_str(),
                     static_cast<unsigned long long>(r.unpackedSize), packed, name.c_str());
    }
    std::fprintf(out, "------------------- ----- -------------- --------------  ----\n");
    // The solid data area is one stream: the archive's size stands for all
    // of it, and for no part of it.
    const bool everything = engine.EntryChoice().empty();
    // Replaces the sum of the entries' sizes, so that the ratio compares the whole archive with
    // all it holds.
    if (engine.Facts().solid && everything) totalPacked = facts.physicalSize;
    std::string summary = CountOf(files, "file", "files") + ", " + CountOf(folders, "folder", "folders") +
                          "; " + LevelName(engine.Facts().Level()) + ", " +
                          (engine.Facts().solid && !everything ? std::string("ratio -") : Ratio(totalPacked, totalUnpacked));
    if (engine.Facts().filesEncrypted) summary += ", encrypted";
    // The 25 blanks span the date and attribute columns (19 + 1 + 5), which puts the totals under
    // Size and Packed.
    std::fprintf(out, "%-25s %14llu %14llu  %s\n", "", static_cast<unsigned long long>(totalUnpacked),
                 static_cast<unsigned long long>(totalPacked), summary.c_str());
}

static const char* Flag(bool on) { return on ? "+" : "-"; }

void PrintTechnicalListing(const ArchiveEngine& engine, const ArchiveFileFacts& facts, std::FILE* out) {
    const int level = engine.Facts().Level();
    const bool encrypted = engine.Facts().filesEncrypted;
    std::fprintf(out, "Path = %s\n", EscapeControlCharacters(facts.path).c_str());
    std::fprintf(out, "Type = zrk\n");
    std::fprintf(out, "Level = %d\n", level);
    std::fprintf(out, "Method = %s\n", LevelName(level));
    std::fprintf(out, "Solid = %s\n", Flag(engine.Facts().solid));
    std::fprintf(out, "Encrypted = %s\n", Flag(encrypted));
    // Counts the whole archive, even when names choose just some of the blocks below.
    std::fprintf(out, "Entries = %lu\n", static_cast<unsigned long>(engine.Results().entries.size()));
    std::fprintf(out, "Physical Size = %llu\n", static_cast<unsigned long long>(facts.physicalSize));
    std::fprintf(out, "Offset = %lu\n", static_cast<unsigned long>(engine.Options().archiveStart));
    std::vector<std::string> names(engine.Results().entries.size());
    for (size_t i = 0; i < names.size(); ++i) names[i] = DisplayName(engine.Results().entryNames[i]);
    for (size_t i : PathOrder(names)) {
        if (!IsShown(engine, i)) continue;
        const EntryRecord& r = engine.Results().entries[i];
        std::fprintf(out, "\nPath = %s\n", names[i].c_str());
        std::fprintf(out, "Folder = %s\n", Flag(IsFolderAttributes(r.attributes)));
        std::fprintf(out, "Size = %llu\n", static_cast<unsigned long long>(r.unpackedSize));
        if (engine.Facts().solid) {
            // The key stays, without a value, so that a script finds the same keys in the blocks
            // of solid and other archives.
            std::fprintf(out, "Packed Size = \n");
        } else {
            std::fprintf(out, "Packed Size = %llu\n", static_cast<unsigned long long>(r.storedSize));
        }
        // UTC here, unlike the table's local time, so the output does not depend on the time zone
        // of the machine.
        std::fprintf(out, "Modified = %s\n", FormatFileTimeUtc(r.lastWriteTime).c_str());
        std::fprintf(out, "Attributes = %s\n", FormatAttributes(r.attributes).c_str());
        std::fprintf(out, "CRC = %08lX\n", static_cast<unsigned long>(r.crc));
        std::fprintf(out, "Encrypted = %s\n", Flag(encrypted));
        std::fprintf(out, "Method = %s\n", LevelName(level));
    }
}
