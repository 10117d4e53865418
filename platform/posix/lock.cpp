/*
 * Keeps a recursive pthread mutex in the Lock object's own bytes, so a thread may enter again but
 * must leave as many times.
 */
#include "platform/lock.h"

#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= 64, "Lock storage too small");

static pthread_mutex_t* Mutex(unsigned char* storage) {
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

// Recursive, like a critical section.
Lock::Lock() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(Mutex(storage_), &attributes);
    // The mutex keeps its type after the attributes object is destroyed.
    pthread_mutexattr_destroy(&attributes);
}
Lock::~Lock() { pthread_mutex_destroy(Mutex(storage_)); }
void Lock::Enter() { pthread_mutex_lock(Mutex(storage_)); }
void Lock::Leave() { pthread_mutex_unlock(Mutex(storage_)); }
