// What a self-extracting executable asks its stub to do, read from the option
// entries of its marker block. Every text is a byte string in the system's
// ANSI code page, exactly as the archiver stored it.
#pragma once

#include <cstdint>
#include <string>

#include "archive/self_extract_format.h"

const char* const kStubDefaultTitle = "ZRK SelfExtractor";

struct StubOptions {
    bool hideWindow = false;
    std::string windowTitle = kStubDefaultTitle;
    // Empty: the picker's own default caption (a Japanese text the Windows
    // side supplies, since it is not an ANSI string of a fixed code page).
    std::string pickerCaption;
    std::string pickerPrompt;      // empty: no instruction text
    bool openFile = false;
    std::string openFilePath;      // relative to the destination folder
    bool runCommand = false;
    std::string commandLine;       // started as it stands, no shell around it
    bool temporaryExtraction = false;
};

// Reads the entries of a whole marker block (tag to CRC, `length` bytes, as
// found and checked by the marker search) into `options`. A text replaces a
// default only when it is not empty; unknown ids are ignored. Returns false
// when the entries do not fit the block (the options then hold the entries
// read before the fault).
bool ReadStubOptions(const uint8_t* block, uint32_t length, StubOptions* options);
