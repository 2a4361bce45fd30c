#include "deep/rows.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vx::deep {

int run_rows(int rows, int threads, const std::atomic<bool>* stop,
             const std::function<void(long done, long total)>& progress, const std::function<bool(int y)>& row,
             bool& stopped) {
    std::atomic<int> next{0};
    std::atomic<long> done{0};
    std::mutex mutex;
    std::condition_variable changed;
    auto stopping = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    auto work = [&] {
        for (int y = next.fetch_add(1); y < rows && !stopping(); y = next.fetch_add(1)) {
            if (!row(y)) break;
            done.fetch_add(1);
            std::lock_guard lock(mutex);
            changed.notify_all();
        }
        // A worker that ends by the stop flag wakes the calling thread too, which would
        // otherwise see the flag only at its next timeout.
        std::lock_guard lock(mutex);
        changed.notify_all();
    };
    if (threads <= 0) threads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    if (threads > rows) threads = rows;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        // A thread that cannot be started (no resources, of either kind: one that left
        // here would end the program over the workers already running) leaves the work
        // to the others.
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    if (workers.empty()) {
        for (int y = next.fetch_add(1); y < rows && !stopping(); y = next.fetch_add(1)) {
            if (!row(y)) break;
            done.fetch_add(1);
            if (progress) progress(done.load(), rows);
        }
    } else {
        std::unique_lock lock(mutex);
        long reported = -1;
        while (true) {
            const long now = done.load();
            if (now != reported && progress) {
                lock.unlock();
                progress(now, rows);
                lock.lock();
                reported = now;
            }
            if (now >= rows || stopping()) break;
            changed.wait_for(lock, std::chrono::milliseconds(100));
        }
        lock.unlock();
        for (auto& worker : workers) worker.join();
        if (progress && done.load() != reported) progress(done.load(), rows);
    }
    stopped = done.load() < rows;
    return static_cast<int>(workers.size());
}

}  // namespace vx::deep
