#include "platform/semaphore.h"

Semaphore::Semaphore() { valid_ = CreateSystem(); }

Semaphore::~Semaphore() {
    if (valid_) DestroySystem();
}

void Semaphore::Post(uint32_t count) {
    if (count == 0) return;
    const int32_t before = count_.fetch_add(static_cast<int32_t>(count));
    // Threads that found no unit sleep in the system object: wake as many
    // of them as this Post has units for.
    if (before < 0) {
        const uint32_t sleepers = static_cast<uint32_t>(-before);
        PostSystem(sleepers < count ? sleepers : count);
    }
}

void Semaphore::Wait() {
    if (count_.fetch_sub(1) > 0) return;
    WaitSystem();
}
