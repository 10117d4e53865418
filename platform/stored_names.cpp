#include "platform/stored_names.h"

#include <atomic>

#include "platform/paths.h"

// The one setting of the name conversion; set by the command line before a
// job starts, read by every conversion.
static std::atomic<unsigned> archiveCodePage(932);

void SetArchiveCodePage(unsigned codePage) { archiveCodePage.store(codePage); }

unsigned GetArchiveCodePage() { return archiveCodePage.load(); }

std::string DisplayedStoredName(const std::string& stored) {
    std::string native;
    return StoredToNativeName(stored, &native) ? native : NativeSeparators(stored);
}
