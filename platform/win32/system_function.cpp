/*
 * Asks for the already loaded module first and calls LoadLibraryA only when there is none; a
 * failed load gives null.
 */
#include "platform/win32/system_function.h"

#include <windows.h>

void* FindSystemFunction(const char* module, const char* name) {
    HMODULE library = GetModuleHandleA(module);
    if (library == nullptr) library = LoadLibraryA(module);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}
