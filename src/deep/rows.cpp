#include "deep/rows.h"

#include <condition_variable>
#include <mutex>

namespace vx::deep {

namespace {

// The rows as one job of the pool, handed out by a counter.
class RowsJob final : public engine::PoolJob {
public:
    RowsJob(int rows, const std::atomic<bool>* stop, const std::function<bool(int y)>& row)
        : rows_(rows), stop_(stop), row_(row) {}

    void work(int) override {
        take_rows([this] { tell(); });
        left_.fetch_add(1);
        // A worker that ends by the stop flag wakes the calling thread too: the flag
        // itself, raised in a signal handler, wakes nobody.
        tell();
    }

    // Rows until none is left, the stop flag is raised or a row is not done (then the
    // picture cannot be whole, and nobody begins another); `after` follows each row done.
    template <class After>
    void take_rows(After after) {
        for (int y = next_.fetch_add(1); y < rows_ && !stopping(); y = next_.fetch_add(1)) {
            if (!row_(y)) {
                next_.store(rows_);
                return;
            }
            done_.fetch_add(1);
            after();
        }
    }

    // The rows done once more of them are done than `seen`, or once `workers` have left.
    long wait(long seen, int workers) {
        std::unique_lock lock(mutex_);
        news_.wait(lock, [&] { return done_.load() != seen || left_.load() == workers; });
        return done_.load();
    }

    long done() const { return done_.load(); }
    int left() const { return left_.load(); }

private:
    bool stopping() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
    void tell() {
        std::lock_guard lock(mutex_);
        news_.notify_all();
    }

    const int rows_;
    const std::atomic<bool>* const stop_;
    const std::function<bool(int y)>& row_;
    alignas(64) std::atomic<int> next_{0};
    alignas(64) std::atomic<long> done_{0};
    std::atomic<int> left_{0};
    std::mutex mutex_;
    std::condition_variable news_;
};

}  // namespace

int run_rows(engine::WorkerPool& pool, int rows, const std::atomic<bool>* stop,
             const std::function<void(long done, long total)>& progress, const std::function<bool(int y)>& row,
             bool& stopped) {
    RowsJob job(rows, stop, row);
    const int workers = pool.running() ? 0 : pool.threads();
    if (workers == 0) {
        job.take_rows([&] {
            if (progress) progress(job.done(), rows);
        });
    } else {
        // The calling thread computes no row beside the workers: a deep row can take
        // minutes, and the progress line would stand still for as long.
        pool.start(job);
        long reported = -1;
        while (true) {
            const long now = reported < 0 ? job.done() : job.wait(reported, workers);
            if (now != reported && progress) progress(now, rows);
            reported = now;
            if (job.left() == workers) break;
        }
        pool.finish(job);
        if (progress && job.done() != reported) progress(job.done(), rows);
    }
    stopped = job.done() < rows;
    return workers;
}

}  // namespace vx::deep
