// The marker block of a self-extracting executable, as its stub reads it
// from its own file: where the archive starts and what the options say.
#pragma once

#include <cstdint>
#include <string>

#include "stub/stub_options.h"

struct StubMarker {
    uint32_t archiveStart = 0;  // position of the archive in the file
    StubOptions options;
};

// False when the file holds no valid marker block (the stub alone, or a
// damaged block).
bool LoadStubMarker(const std::string& path, StubMarker* marker);
