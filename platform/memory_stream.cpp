/*
 * Reads, writes and seeks within one memory block, with start, current and capacity as the shared
 * state. Capacity, not the amount written, marks the end. Write and Seek enlarge an owned block
 * through Grow; a borrowed one keeps its size there, so transfers are cut short.
 */
#include "platform/memory_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>

MemoryStream::~MemoryStream() { Release(); }

int MemoryStream::Attach(void* buffer, uint32_t size) {
    start = current = static_cast<uint8_t*>(buffer);
    capacity = size;
    eof = 0;
    return 1;
}

int MemoryStream::Allocate(uint32_t size) {
    Release();
    capacity = size < 1024 ? 1024 : size;
    start = static_cast<uint8_t*>(std::malloc(capacity));
    if (start == nullptr) {
        capacity = 0;
        current = nullptr;
        return 0;
    }
    owned = 1;
    current = start;
    eof = 0;
    return 1;
}

int MemoryStream::Grow() {
    // Doubling a larger capacity would overflow 32 bits.
    if (capacity > 0x7FFFFFFFu) return 0;
    uint32_t newCapacity = capacity * 2;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(newCapacity));
    if (block == nullptr) return 0;
    uint32_t offset = GetLength();
    if (capacity) std::memcpy(block, start, capacity);
    // A borrowed block stays with its caller; the copy is owned from here on.
    if (owned) std::free(start);
    start = block;
    current = block + offset;
    capacity = newCapacity;
    owned = 1;
    return 1;
}

void MemoryStream::Release() {
    if (owned) std::free(start);
    owned = 0;
    capacity = 0;
    start = current = nullptr;
}

uint32_t MemoryStream::Read(void* buffer, uint32_t count) {
    uint32_t position = GetLength();
    uint32_t available = position < capacity ? capacity - position : 0;
    uint32_t n = count < available ? count : available;
    if (n) std::memcpy(buffer, current, n);
    current += n;
    if (GetLength() >= capacity) eof = 1;
    return n;
}

uint32_t MemoryStream::Write(const void* buffer, uint32_t count) {
    if (owned) {
        // At position 1000 of 1024, a count of 3000 doubles twice: room goes from 24 to 1048 to
        // 3096. If Grow fails, the write is shortened.
        while (Room() < count && Grow()) {
        }
    }
    uint32_t n = count < Room() ? count : Room();
    if (n) std::memcpy(current, buffer, n);
    current += n;
    if (GetLength() >= capacity) eof = 1;
    return n;
}

int MemoryStream::Seek(uint64_t position) {
    if (position > 0x7FFFFFFFu) return 0;
    if (owned) {
        // The position must end up below capacity, so seeking to 1024 in a 1024-byte block doubles
        // it first.
        while (position >= capacity && Grow()) {
        }
    }
    if (position >= capacity) {
        eof = 1;
        return 0;
    }
    current = start + position;
    eof = 0;
    return 1;
}
