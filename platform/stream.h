// Byte input and output of the archiver. Streams never throw: failures are
// return values (a short count, 0 from Seek, -1 from Tell).
#pragma once

#include <cstdint>

class Stream {
public:
    Stream() : eof(1) {}
    virtual ~Stream() {}

    int IsEof() const { return eof; }
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
    virtual int Seek(uint64_t position) = 0;
    virtual int64_t Tell() = 0;

protected:
    int eof;
};
