// Rows of a picture on the engine's worker pool: the workers take rows one at a time;
// the calling thread reports progress, waking whenever a row is done or a worker
// leaves. Without workers (a pool that has none, or one busy with a job of its own)
// the calling thread does the rows itself.
#pragma once

#include <atomic>
#include <functional>

#include "engine/row_pool.h"

namespace vx::deep {

// Runs `row(y)` for y = 0 .. rows - 1 on the workers of `pool`; a row that returns
// false was ended half way (by `stop`, or short of memory) and is not done, and no row
// is begun after it. Returns the number of workers that ran (0: the calling thread
// alone); `stopped` says whether the work ended before every row was done.
int run_rows(engine::WorkerPool& pool, int rows, const std::atomic<bool>* stop,
             const std::function<void(long done, long total)>& progress, const std::function<bool(int y)>& row,
             bool& stopped);

}  // namespace vx::deep
