#include "platform/file_info.h"

// 100 ns intervals between 1601-01-01 and 1970-01-01 (UTC).
static const int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;

uint64_t UnixNanosToFileTime(int64_t unixNanos) {
    // Round towards minus infinity so that times before 1970 stay ordered.
    int64_t ticks = unixNanos / 100;
    if (unixNanos % 100 < 0) --ticks;
    // Cannot go below 0: INT64_MIN nanoseconds lie in 1677, after 1601.
    return static_cast<uint64_t>(ticks + kFileTimeOfUnixEpoch);
}

int64_t FileTimeToUnixNanos(uint64_t fileTime) {
    // Signed nanoseconds since 1970 reach from 1677 to 2262; FILETIME values
    // outside that span are clamped to its ends.
    const uint64_t kSmallest = static_cast<uint64_t>(kFileTimeOfUnixEpoch + INT64_MIN / 100);
    const uint64_t kLargest = static_cast<uint64_t>(INT64_MAX / 100) + kFileTimeOfUnixEpoch;
    if (fileTime < kSmallest) fileTime = kSmallest;
    if (fileTime > kLargest) fileTime = kLargest;
    return (static_cast<int64_t>(fileTime) - kFileTimeOfUnixEpoch) * 100;
}
