#include "crypto/vector_support.h"

// Every x86 kernel this program builds for saves the SSE registers.
bool SystemSavesVectorRegisters() { return true; }
