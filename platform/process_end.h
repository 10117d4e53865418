// Ends the whole process at once, with the given exit code, without the
// runtime's teardown: no static destructors, no exit handlers, no library
// clean-up, every thread killed where it stands. For use after threads were
// killed mid-work, when any lock or heap they held may stay taken for ever
// and an orderly exit could wait on it. Open files are closed by the system
// and keep what was written to them.
// Windows: TerminateProcess on the process itself. POSIX: _exit.
#pragma once

[[noreturn]] void EndProcessAtOnce(int exitCode);
