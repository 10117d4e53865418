#include "stub/stub_options.h"

static const uint32_t kMarkerFixedHead = 12;  // tag, block length, entry count
static const uint32_t kMarkerCrcSize = 4;
static const uint32_t kEntryHead = 4;         // id, text length

static uint32_t ReadU16(const uint8_t* p) { return p[0] | (p[1] << 8); }
static uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

static void ApplyEntry(uint32_t id, const std::string& text, StubOptions* options) {
    switch (id) {
    case kEntryHideWindow: options->hideWindow = true; break;
    case kEntryWindowTitle: if (!text.empty()) options->windowTitle = text; break;
    case kEntryPickerCaption: if (!text.empty()) options->pickerCaption = text; break;
    case kEntryPickerPrompt: if (!text.empty()) options->pickerPrompt = text; break;
    case kEntryOpenFile: options->openFile = true; options->openFilePath = text; break;
    case kEntryRunCommand: options->runCommand = true; options->commandLine = text; break;
    case kEntryTemporaryExtraction: options->temporaryExtraction = true; break;
    default: break;
    }
}

bool ReadStubOptions(const uint8_t* block, uint32_t length, StubOptions* options) {
    if (length < kMarkerFixedHead + kMarkerCrcSize) return false;
    const uint32_t count = ReadU32(block + 8);
    const uint32_t end = length - kMarkerCrcSize;
    uint32_t at = kMarkerFixedHead;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - at < kEntryHead) return false;
        const uint32_t id = ReadU16(block + at);
        const uint32_t textLength = ReadU16(block + at + 2);
        at += kEntryHead;
        if (end - at < textLength) return false;
        ApplyEntry(id, std::string(reinterpret_cast<const char*>(block + at), textLength), options);
        at += textLength;
    }
    return true;
}
