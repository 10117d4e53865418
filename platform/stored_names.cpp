#include "platform/stored_names.h"

#include <atomic>

// The one setting of the name conversion; set by the command line before a
// job starts, read by every conversion.
static std::atomic<unsigned> archiveCodePage(932);

void SetArchiveCodePage(unsigned codePage) { archiveCodePage.store(codePage); }

unsigned GetArchiveCodePage() { return archiveCodePage.load(); }
