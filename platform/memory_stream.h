// A stream over one memory block: borrowed from the caller (fixed size, see
// Attach) or owned and grown by doubling (see Allocate). The block codec
// appends to an owned stream through start/current/capacity and Grow directly,
// so these members are public by design.
#pragma once

#include "platform/stream.h"

class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    int Attach(void* buffer, uint32_t size);
    int Allocate(uint32_t size);
    int Grow();
    void Release();
    uint32_t GetLength() const { return static_cast<uint32_t>(current - start); }

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;
    int Seek(uint64_t position) override;
    int64_t Tell() override { return static_cast<int64_t>(current - start); }

    uint32_t capacity = 0;
    uint8_t* start = nullptr;
    uint8_t* current = nullptr;
    int owned = 0;

private:
    uint32_t Room() const { return capacity - GetLength(); }
};
