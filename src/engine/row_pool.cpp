#include "engine/row_pool.h"

#include <chrono>

#include "engine/kernels.h"

namespace vx::engine {

RowPool::RowPool(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

RowPool::~RowPool() {
    finish();
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void RowPool::start(RowJob job) {
    finish();
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    row_count_ = static_cast<int>(job_.rows.size());
    counts_.assign(job_.columns.size() * job_.rows.size(), 0);
    done_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(row_count_));
    next_row_.store(0);
    ++generation_;
    wake_.notify_all();
}

const std::uint32_t* RowPool::row(int r, const std::function<void()>& while_waiting) {
    while (!done_[r].load(std::memory_order_acquire)) {
        {
            std::unique_lock lock(mutex_);
            waiting_for_.store(r);
            row_ready_.wait_for(lock, std::chrono::milliseconds(20), [&] { return done_[r].load(); });
            waiting_for_.store(-1);
        }
        if (while_waiting && !done_[r].load(std::memory_order_acquire)) while_waiting();
    }
    return counts_.data() + static_cast<std::size_t>(r) * job_.columns.size();
}

void RowPool::finish() {
    std::unique_lock lock(mutex_);
    next_row_.store(row_count_);  // nothing more begins
    row_ready_.wait(lock, [&] { return busy_ == 0; });
}

void RowPool::work() {
    long seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return quitting_ || generation_ != seen; });
        if (quitting_) return;
        seen = generation_;
        ++busy_;
        lock.unlock();
        const int columns = static_cast<int>(job_.columns.size());
        for (int r = next_row_.fetch_add(1); r < row_count_; r = next_row_.fetch_add(1)) {
            count_points(job_.fractaltype, job_.columns.data(), columns, job_.rows[r], job_.iter, job_.g,
                         counts_.data() + static_cast<std::size_t>(r) * columns);
            // Only a drawing thread asleep on this very row is woken: taking the lock for
            // every row made the workers wait for each other and for the drawing thread.
            // (Sequentially consistent: either the sleeper sees the row done, or we see it.)
            done_[r].store(true);
            if (waiting_for_.load() == r) {
                std::lock_guard notify_lock(mutex_);
                row_ready_.notify_all();
            }
        }
        lock.lock();
        --busy_;
        row_ready_.notify_all();
    }
}

RowPool& shared_row_pool() {
    // Never destroyed: exit handlers may still render while static objects go away.
    static RowPool* pool = new RowPool();
    return *pool;
}

}  // namespace vx::engine
