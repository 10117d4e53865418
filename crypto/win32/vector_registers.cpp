#include "crypto/vector_support.h"

#include <windows.h>

#include "platform/win32/system_function.h"

// Windows 95 and NT 4 do not save the SSE registers, and executing an SSE2
// instruction there faults even on a processor that has them. Windows reports
// the support through IsProcessorFeaturePresent, which the oldest systems lack:
// it is looked up at run time, and its absence means no support.
bool SystemSavesVectorRegisters() {
    typedef BOOL(WINAPI * FeatureQuery)(DWORD);
    const DWORD kSseAvailable = 6;  // PF_XMMI_INSTRUCTIONS_AVAILABLE
    FeatureQuery query = SystemFunction<FeatureQuery>("kernel32.dll", "IsProcessorFeaturePresent");
    return query != NULL && query(kSseAvailable) != FALSE;
}
