// Functions that not every target system has (or that must stay out of the
// import table, which is held to what Windows 95 and NT 4 export), looked up
// at run time. The DLL is loaded when it is not loaded yet and stays loaded.
#pragma once

// The address of `name` in `module` ("kernel32.dll", ...), or null.
void* FindSystemFunction(const char* module, const char* name);

template <class Function>
Function SystemFunction(const char* module, const char* name) {
    return reinterpret_cast<Function>(FindSystemFunction(module, name));
}
