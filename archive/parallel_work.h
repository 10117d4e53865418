// The engine's pool of codec workers (engine_workspace.h holds it) and
// whether the current operation codes on it. What an operation keeps while
// the pool codes its blocks is its own: Build's steps (packing_pool.h),
// ExtractAll's reading ahead (parallel_decoder.h).
#pragma once

#include <cstdint>

#include "archive/block_pool.h"

struct PoolWork {
    BlockPool pool;
    bool active = false;  // the current operation codes on the pool

    // Waits for whatever the workers still have in hand and drops it.
    void Reset() { pool.Abandon(); }
};
