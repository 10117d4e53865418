#include "platform/file_info.h"

// 100 ns intervals between 1601-01-01 and 1970-01-01 (UTC).
static const int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;

uint64_t UnixNanosToFileTime(int64_t unixNanos) {
    // Round towards minus infinity so that times before 1970 stay ordered.
    int64_t ticks = unixNanos / 100;
    if (unixNanos % 100 < 0) --ticks;
    int64_t fileTime = ticks + kFileTimeOfUnixEpoch;
    return fileTime < 0 ? 0 : static_cast<uint64_t>(fileTime);
}

int64_t FileTimeToUnixNanos(uint64_t fileTime) {
    // FILETIME values past the year 2262 do not fit in signed nanoseconds.
    const uint64_t kLargest = static_cast<uint64_t>(INT64_MAX / 100) + kFileTimeOfUnixEpoch;
    if (fileTime > kLargest) fileTime = kLargest;
    return (static_cast<int64_t>(fileTime) - kFileTimeOfUnixEpoch) * 100;
}
