// The system side of Semaphore on POSIX: an unnamed sem_t.
#include <semaphore.h>

#include <cerrno>

#include "platform/semaphore.h"

static_assert(sizeof(sem_t) <= 64, "Semaphore storage too small");

static sem_t* SystemSemaphore(unsigned char* storage) { return reinterpret_cast<sem_t*>(storage); }

// Private to this process and starting at 0, so the first wait blocks until a post.
bool Semaphore::CreateSystem() { return sem_init(SystemSemaphore(storage_), 0, 0) == 0; }

void Semaphore::DestroySystem() { sem_destroy(SystemSemaphore(storage_)); }

void Semaphore::PostSystem(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) sem_post(SystemSemaphore(storage_));
}

void Semaphore::WaitSystem() {
    // A signal handler can interrupt sem_wait before it takes a count, so EINTR waits again; other
    // errors end the loop.
    while (sem_wait(SystemSemaphore(storage_)) != 0 && errno == EINTR) {
    }
}
