/*
 * Keeps a Windows critical section in the object's own bytes for the object's whole life; the
 * thread that holds it may enter again.
 */
#include "platform/lock.h"

#include <windows.h>

static_assert(sizeof(CRITICAL_SECTION) <= 64, "Lock storage too small");

static CRITICAL_SECTION* Section(unsigned char* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

Lock::Lock() { InitializeCriticalSection(Section(storage_)); }
Lock::~Lock() { DeleteCriticalSection(Section(storage_)); }
void Lock::Enter() { EnterCriticalSection(Section(storage_)); }
void Lock::Leave() { LeaveCriticalSection(Section(storage_)); }
