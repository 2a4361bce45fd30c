// Rows of a picture on every core: workers take rows one at a time; the calling
// thread reports progress and watches the stop flag. When no thread can be started
// the calling thread does the rows itself.
#pragma once

#include <atomic>
#include <functional>

namespace vx::deep {

// Runs `row(y)` for y = 0 .. rows - 1 on up to `threads` workers (0: one per core); a
// row that returns false was ended half way by `stop` and is not done. Returns the
// number of workers that ran (0: the calling thread alone); `stopped` says whether
// `stop` ended the work before every row was done.
int run_rows(int rows, int threads, const std::atomic<bool>* stop,
             const std::function<void(long done, long total)>& progress, const std::function<bool(int y)>& row,
             bool& stopped);

}  // namespace vx::deep
