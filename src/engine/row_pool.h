// Every core on the rows of a picture: workers compute rows of counts ahead of the
// drawing thread, which takes them in order, so the picture is still drawn row by row
// and the keyboard is still tested before every row.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::engine {

// One pass (or any set of rows sharing their column values).
struct RowJob {
    int fractaltype = 1;
    double iter = 0.0;
    double g = 1.0;
    std::vector<double> columns;  // P1 of each computed column
    std::vector<double> rows;     // Q1 of each computed row
};

class RowPool {
public:
    // `threads` workers; 0 means one per core.
    explicit RowPool(int threads = 0);
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()); }

    // Starts computing `job`'s rows, first rows first.
    void start(RowJob job);
    // The counts of row `r` of the job in force, waiting until they are there; a long
    // wait calls `while_waiting` every few milliseconds (to keep the window alive).
    const std::uint32_t* row(int r, const std::function<void()>& while_waiting = {});
    // Stops the job: rows not yet begun are left out; returns once no worker is busy.
    void finish();

private:
    void work();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;       // workers: a job or the end
    std::condition_variable row_ready_;  // the drawing thread: a row is done
    bool quitting_ = false;
    long generation_ = 0;  // counts jobs, so a worker knows a new one
    RowJob job_;
    std::vector<std::uint32_t> counts_;
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<int> next_row_{0};
    std::atomic<int> waiting_for_{-1};  // the row the drawing thread sleeps on, or -1
    int row_count_ = 0;
    int busy_ = 0;
};

// The pool the renderers share, made on first use with one worker per core.
RowPool& shared_row_pool();

}  // namespace vx::engine
