// Reading a whole count from a stream. A stream's Read may deliver less than
// asked (a file stream gives what one system call gives); these keep asking,
// in pieces of at most 1 MiB, until the count is in or the stream has
// nothing more.
#pragma once

#include <cstddef>

#include "platform/stream.h"

// The number of bytes read: `count`, or less when the stream ran dry.
size_t ReadUntilFull(Stream& stream, void* buffer, size_t count);

// True when all `count` bytes were read.
inline bool ReadFully(Stream& stream, void* buffer, size_t count) {
    return ReadUntilFull(stream, buffer, count) == count;
}
