// This process's id, which makes the names of its temporary files its own.
// Whether a writer still lives is told by the lock it holds (file_lock.h),
// never by its id: ids are reused, Wine gives every run the same one, and a
// process on another machine is not seen at all.
#pragma once

#include <cstdint>

uint32_t CurrentProcessId();
