// Ends the whole process at once, with the given exit code, without the
// runtime's teardown: no static destructors, no exit handlers, no library
// clean-up, every thread killed where it stands. For ending while threads
// are mid-work, holding locks or the heap that an orderly exit, or a thread
// killed on its own, could leave taken for ever. Open files are closed by the system
// and keep what was written to them.
// Windows: TerminateProcess on the process itself. POSIX: _exit.
#pragma once

[[noreturn]] void EndProcessAtOnce(int exitCode);
