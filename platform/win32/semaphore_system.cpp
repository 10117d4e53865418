// The system side of Semaphore on Windows: an unnamed semaphore object
// (CreateSemaphore, every Windows since 95).
#include <windows.h>

#include <climits>

#include "platform/semaphore.h"

static_assert(sizeof(HANDLE) <= 64, "Semaphore storage too small");

static HANDLE& SystemSemaphore(unsigned char* storage) { return *reinterpret_cast<HANDLE*>(storage); }

bool Semaphore::CreateSystem() {
    HANDLE handle = CreateSemaphoreA(nullptr, 0, LONG_MAX, nullptr);
    SystemSemaphore(storage_) = handle;
    return handle != nullptr;
}

void Semaphore::DestroySystem() { CloseHandle(SystemSemaphore(storage_)); }

void Semaphore::PostSystem(uint32_t count) {
    ReleaseSemaphore(SystemSemaphore(storage_), static_cast<LONG>(count), nullptr);
}

void Semaphore::WaitSystem() { WaitForSingleObject(SystemSemaphore(storage_), INFINITE); }
