// Whether the generator's vector refill (SSE2) may run here: the processor
// must offer SSE2 (CPUID) and the operating system must save the vector
// registers across task switches.
#pragma once

bool ProcessorHasSse2();
bool SystemSavesVectorRegisters();  // win32/ and posix/ each define it
inline bool VectorRefillAvailable() { return ProcessorHasSse2() && SystemSavesVectorRegisters(); }
