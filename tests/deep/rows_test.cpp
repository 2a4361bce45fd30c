// The deep path's rows on the engine's worker pool: the shared one, or one of the
// workers asked for, and no threads of their own beside it. A stop ends the picture
// on whichever pool it runs, and leaves the pool free for the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "deep/deep.h"
#include "direct.h"
#include "engine/row_pool.h"

namespace vx::deep {
namespace {

using testing::make_view;

constexpr const char* spiral_p =
    "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26";
constexpr const char* spiral_q =
    "9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1";

// Every thread the process has now: a thread started for the rows shows here while
// they are computed.
long threads_now() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// The shared pool made with `workers` for one test, one per core again after it.
class SharedPool {
public:
    explicit SharedPool(int workers) { engine::use_worker_threads(workers); }
    ~SharedPool() { engine::use_worker_threads(0); }
    SharedPool(const SharedPool&) = delete;
    SharedPool& operator=(const SharedPool&) = delete;
};

struct PoolCase {
    const char* name;
    int shared_workers;  // the shared pool's (WorkerPool::caller_only: none)
    int threads;         // Hooks::threads
    int workers;         // the workers that compute the rows
    long started;        // threads there are beside those before the picture
};

TEST(DeepRows, RunOnThePoolAskedForWithNoThreadsOfTheirOwn) {
    const View v = make_view(formula_mandel, spiral_p, spiral_q, "1e50", 3000, 96, 72);
    std::vector<std::uint32_t> expected;
    {
        Hooks one;
        one.threads = 1;
        ASSERT_TRUE(render_deep_counts(v, expected, one));
    }
    const PoolCase cases[] = {
        {"the shared pool of 3", 3, 0, 3, 0},
        {"a shared pool without workers", engine::WorkerPool::caller_only, 0, 0, 0},
        {"a pool of 2 of its own", 3, 2, 2, 2},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPool shared(c.shared_workers);
        ASSERT_EQ(engine::shared_worker_pool().threads(), std::max(c.shared_workers, 0));
        const long before = threads_now();
        long fewest = 1L << 30, most = 0, last_done = 0;
        Hooks hooks;
        hooks.threads = c.threads;
        hooks.progress = [&](long done, long) {
            const long now = threads_now();
            fewest = std::min(fewest, now);
            most = std::max(most, now);
            last_done = done;
        };
        std::vector<std::uint32_t> counts;
        Stats stats;
        ASSERT_TRUE(render_deep_counts(v, counts, hooks, &stats));
        EXPECT_EQ(last_done, 72);
        EXPECT_EQ(fewest, before + c.started);
        EXPECT_EQ(most, before + c.started);
        EXPECT_EQ(stats.threads, c.workers);
        EXPECT_EQ(counts, expected);
    }
}

// A view whose middle row lies on the real axis right of the tip at -2: its pixels run
// to a cap of a billion, every other row is done in milliseconds.
struct StopCase {
    const char* name;
    int shared_workers;
    long rows_before_stop;  // rows done when the slow row is the one left running
};

TEST(DeepRows, AStopEndsThePictureOnAnyPoolAndLeavesThePoolFree) {
    constexpr int width = 16, height = 33, slow_row = 16;
    const View v = make_view(formula_mandel, "-2", "0", "1e30", 1e9, width, height);
    // Alone, the calling thread stops in the slow row and begins none after it.
    const StopCase cases[] = {{"the shared pool of 3", 3, height - 1},
                              {"a shared pool without workers", engine::WorkerPool::caller_only, slow_row}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPool shared(c.shared_workers);
        const long before = threads_now();
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable changed;
        long rows_done = 0, most = 0;
        Hooks hooks;
        hooks.stop = &stop;
        hooks.progress = [&](long done, long) {
            most = std::max(most, threads_now());
            std::lock_guard lock(mutex);
            rows_done = done;
            changed.notify_all();
        };
        // Raised from outside, as a signal raises it, once the slow row is the one left.
        bool slow_row_left = false;
        std::thread stopper([&] {
            std::unique_lock lock(mutex);
            slow_row_left =
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return rows_done >= c.rows_before_stop; });
            stop.store(true);
        });
        std::vector<std::uint8_t> picture(width * height, 255);
        Stats stats;
        const bool whole = render_deep_indexes(v, picture.data(), width, hooks, &stats);
        stopper.join();
        ASSERT_TRUE(slow_row_left);
        EXPECT_FALSE(whole);
        EXPECT_FALSE(stats.short_of_memory);
        EXPECT_EQ(rows_done, c.rows_before_stop);
        EXPECT_EQ(most, before + 1);  // the stopper alone
        for (int y = 0; y < height; ++y) {
            const bool done = y < slow_row || (y > slow_row && c.rows_before_stop == height - 1);
            long untouched = 0;
            for (int x = 0; x < width; ++x) untouched += picture[static_cast<std::size_t>(y * width + x)] == 255;
            EXPECT_EQ(untouched, done ? 0 : width) << "row " << y;
        }
        // The pool is through with the stopped picture: the next one runs on its workers.
        EXPECT_FALSE(engine::shared_worker_pool().running());
        const View quick = make_view(formula_mandel, spiral_p, spiral_q, "1e50", 300, 16, 12);
        ASSERT_TRUE(render_deep_indexes(quick, picture.data(), 16, {}, &stats));
        EXPECT_EQ(stats.threads, std::max(c.shared_workers, 0));
    }
}

}  // namespace
}  // namespace vx::deep
