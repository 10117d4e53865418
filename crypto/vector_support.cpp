#include "crypto/vector_support.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

bool ProcessorHasSse2() {
#if defined(__i386__) || defined(__x86_64__)
    const unsigned kSse2Bit = 1u << 26;  // CPUID function 1, EDX
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when the processor has no CPUID or no function 1.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (edx & kSse2Bit) != 0;
#else
    return false;
#endif
}
