# Cross build for 32-bit Windows with the mingw-w64 i686 compilers (posix
# thread model, the one Debian installs). Test executables run under Wine
# through cmake/wine-run.sh, in a Wine prefix inside the build directory.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The compilers' thread model:
# - posix (default): the C++ runtime sits on winpthreads, so std::thread and
#   std::mutex work; the test build uses it. winpthreads imports functions
#   Windows 95 lacks (TryEnterCriticalSection, GetTickCount64, ...), so such
#   executables run under Wine and on newer Windows only.
# - win32: the C++ runtime calls Win32 directly and imports only what
#   Windows 95 has; no std::thread or std::mutex (WorkerThread and Lock
#   exist for that). The executables we ship are built this way.
set(ZRK_MINGW_THREADS posix CACHE STRING "Thread model of the mingw-w64 compilers: posix or win32")
set_property(CACHE ZRK_MINGW_THREADS PROPERTY STRINGS posix win32)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZRK_MINGW_THREADS)

set(ZRK_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZRK_MINGW_PREFIX}-gcc-${ZRK_MINGW_THREADS} REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZRK_MINGW_PREFIX}-g++-${ZRK_MINGW_THREADS} REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZRK_MINGW_PREFIX}-windres REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${ZRK_MINGW_PREFIX}-objdump)

# Libraries and headers come from the cross root only; programs (tools that
# run during the build) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZRK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and gtest_discover_tests start every .exe through this wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
