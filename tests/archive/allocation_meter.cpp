/*
 * Builds operator new and delete on malloc blocks that store their own size in front, so a delete
 * without a size still knows how much to subtract. Take adds to live and may raise peak, Give
 * subtracts, and both counters are atomic because threads allocate concurrently.
 */
#include "allocation_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

// Every block carries its size in front, at an alignment any type accepts.
const size_t kPrefix = alignof(std::max_align_t) < 16 ? 16 : alignof(std::max_align_t);

void* Take(size_t size) {
    void* block = std::malloc(size + kPrefix);
    if (block == nullptr) return nullptr;
    *static_cast<size_t*>(block) = size;
    const size_t now = live.fetch_add(size) + size;
    size_t seen = peak.load();
    // A failed exchange reloads seen. With now 500 and seen 400, another thread storing 600 makes
    // the exchange fail, seen becomes 600 and the loop ends with the higher peak kept.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + kPrefix;
}

void Give(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kPrefix;
    live.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

}  // namespace

namespace allocation_meter {
size_t Live() { return live.load(); }
size_t Peak() { return peak.load(); }
void Restart() { peak.store(live.load()); }
}  // namespace allocation_meter

void* operator new(size_t size) {
    void* p = Take(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
