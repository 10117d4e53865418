// Standard output as the stream zrk x -so unpacks into: bytes through C
// stdio, each piece flushed, so that a reader on the pipe gets them as they
// come and a closed pipe shows as a short write.
#pragma once

#include "platform/stream.h"

class StandardOutputStream : public Stream {
public:
    StandardOutputStream();  // switches standard output to binary
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Write(const void* buffer, uint32_t count) override;
    int Seek(uint64_t) override { return 0; }
    int64_t Tell() override { return -1; }
};
