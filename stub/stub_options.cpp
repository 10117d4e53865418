/*
 * Turns a marker block's entries into StubOptions: ReadSelfExtractEntries splits the block, then
 * ApplyEntry writes each entry over the values already there.
 */
#include "stub/stub_options.h"

#include <vector>

static void ApplyEntry(uint32_t id, const std::string& text, StubOptions* options) {
    switch (id) {
    case kEntryHideWindow: options->hideWindow = true; break;
    case kEntryWindowTitle: if (!text.empty()) options->windowTitle = text; break;
    case kEntryPickerCaption: if (!text.empty()) options->pickerCaption = text; break;
    case kEntryPickerPrompt: if (!text.empty()) options->pickerPrompt = text; break;
    // Unlike the texts above, an empty one still sets the flag and replaces the path.
    case kEntryOpenFile: options->openFile = true; options->openFilePath = text; break;
    case kEntryRunCommand: options->runCommand = true; options->commandLine = text; break;
    case kEntryTemporaryExtraction: options->temporaryExtraction = true; break;
    default: break;
    }
}

bool ReadStubOptions(const uint8_t* block, uint32_t length, StubOptions* options) {
    std::vector<SelfExtractEntry> entries;
    const bool whole = ReadSelfExtractEntries(block, length, &entries);
    // Block order decides repeats: of two non-empty titles the later wins, while a later empty one
    // changes nothing.
    for (const SelfExtractEntry& entry : entries) ApplyEntry(entry.id, entry.text, options);
    return whole;
}
