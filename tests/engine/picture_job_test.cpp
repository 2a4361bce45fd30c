// Pictures on the worker pool against the reference formulas: every way of cutting the
// rows into pieces, every output, any number of workers (none included), stopped and
// resumed pictures, and a system that refuses threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/frame_render.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/row_pool.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

// A byte no count is ever coloured with: pixels of rows never written keep it.
constexpr std::uint8_t untouched = 255;

struct View {
    int fractaltype;
    double p, q, zoom, iter, g;
};

constexpr View views[] = {
    {mandel, -0.5, 0.0, 1.0, 60.0, 1.0},    {mandel, -0.74364, 0.13182, 300.0, 200.5, 1.0},  // a fractional cap
    {mandel_zx, 0.0, 0.0, 1.0, 30.0, 2.5},  {mandel_z4, 0.0, 0.0, 1.0, 40.0, 1.0},
    {mandel_fun, 0.0, 0.0, 1.5, 40.0, 1.0}, {mandel_cos, 0.0, 0.0, 1.0, 30.0, 1.0},
};

std::array<PassPlan, 4> passes_of(const View& v, int width, int height) {
    const double zoom2 = 1 / v.zoom;
    return plan_passes(v.p, v.q, zoom2 * 5.4, zoom2 * 4.0, width - 1, height - 1);
}

std::uint32_t reference_count(const View& v, double p1, double q1) {
    Orbit orbit;
    calc_point(v.fractaltype, p1, q1, v.iter, v.g, orbit);
    return static_cast<std::uint32_t>(orbit.K);
}

// The colour bytes of the whole picture, as the one-pixel walk draws them.
std::vector<std::uint8_t> reference_picture(const View& v, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, untouched);
    for (const PassPlan& pass : passes_of(v, width, height))
        for (std::size_t j = 0; j < pass.rows.size(); ++j)
            for (std::size_t i = 0; i < pass.columns.size(); ++i)
                pixels[(pass.first_row + 2 * j) * width + pass.first_column + 2 * i] =
                    static_cast<std::uint8_t>(colour_index(reference_count(v, pass.columns[i], pass.rows[j])));
    return pixels;
}

TEST(ColourByte, IsTheColourOfSetpoint) {
    std::vector<std::uint32_t> counts = {0,   1,   2,   254,   255,   256,         257,
                                         509, 510, 511, 40035, 65535, 0xFFFFFFFEU, 0xFFFFFFFFU};
    std::mt19937 random(12);
    for (int i = 0; i < 100000; ++i) counts.push_back(static_cast<std::uint32_t>(random()));
    for (std::uint32_t k : counts) ASSERT_EQ(colour_byte(k), colour_index(static_cast<double>(k))) << k;
}

// Runs a whole picture on `pool` and takes the rows in order as the renderer does.
void run_in_order(PictureJob& job) {
    job.start();
    for (int row = 0; row < job.rows(); ++row)
        while (!job.wait_row(row, 20)) {
        }
    job.finish();
}

// The same, waiting for the whole picture at once as a frame computed ahead is.
void run_whole(PictureJob& job) {
    job.start();
    while (!job.wait_all(20)) {
    }
    EXPECT_TRUE(job.all_done());
    job.finish();
}

TEST(PictureJob, EveryPieceShapeOutputAndWorkerCountGivesTheReferencePicture) {
    const PieceShape shapes[] = {{}, {1, 0}, {3, 0}, {8, 0}, {1, 7}, {1, 16}};
    const std::pair<int, int> sizes[] = {{2, 2}, {37, 23}, {101, 77}};
    for (const int workers : {0, 1, 3, 8}) {
        WorkerPool pool(workers == 0 ? WorkerPool::caller_only : workers);
        ASSERT_EQ(pool.threads(), workers);
        PictureJob job;  // one job for every case: its buffers are reused
        for (const View& v : views)
            for (const auto& [width, height] : sizes) {
                const auto expected = reference_picture(v, width, height);
                const auto passes = passes_of(v, width, height);
                for (const PieceShape& shape : shapes) {
                    const auto where = ::testing::Message()
                                       << workers << " workers, formula " << v.fractaltype << ", " << width << "x"
                                       << height << ", pieces " << shape.rows << "x" << shape.columns;
                    // Colour bytes into a screen of our own, with a wider stride.
                    std::vector<std::uint8_t> screen(static_cast<std::size_t>(width + 5) * height, untouched);
                    PictureOutput colours;
                    colours.out = screen.data();
                    colours.stride = width + 5;
                    ASSERT_TRUE(job.begin(pool, {v.fractaltype, v.iter, v.g}, passes, colours, shape));
                    run_in_order(job);
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            ASSERT_EQ(screen[y * (width + 5) + x], expected[y * width + x])
                                << where << " at " << x << "," << y;
                    for (int y = 0; y < height; ++y)
                        ASSERT_EQ(screen[y * (width + 5) + width], untouched) << where;  // nothing past the row

                    // Counts kept for a drawing thread, and the last count of every row.
                    PictureOutput counts;
                    counts.kind = PictureOutput::Kind::counts;
                    ASSERT_TRUE(job.begin(pool, {v.fractaltype, v.iter, v.g}, passes, counts, shape));
                    run_in_order(job);
                    for (int p = 0; p < 4; ++p)
                        for (std::size_t j = 0; j < passes[p].rows.size(); ++j) {
                            const int row = job.first_row_of(p) + static_cast<int>(j);
                            const std::uint32_t* got = job.row_counts(row);
                            for (std::size_t i = 0; i < passes[p].columns.size(); ++i)
                                ASSERT_EQ(got[i], reference_count(v, passes[p].columns[i], passes[p].rows[j])) << where;
                            ASSERT_EQ(job.last_count(row), got[passes[p].columns.size() - 1]) << where;
                        }
                }
                // A picture computed ahead into the job's own buffer, copied row by row and
                // whole; then again with the owner computing pieces beside the workers.
                PictureOutput ahead;
                ahead.width = width;
                ahead.height = height;
                for (const bool helping : {false, true}) {
                    const auto where = ::testing::Message() << workers << " workers, formula " << v.fractaltype << ", "
                                                            << width << "x" << height << (helping ? ", helped" : "");
                    job.owner_helps(helping);
                    ASSERT_TRUE(job.begin(pool, {v.fractaltype, v.iter, v.g}, passes, ahead));
                    if (helping) {
                        job.start();
                        int helped = 0;
                        while (job.help_briefly()) ++helped;
                        // Without workers the owner takes every piece.
                        if (workers == 0) {
                            EXPECT_GT(helped, 0) << where;
                        }
                    }
                    run_whole(job);
                    for (int row = 0; row < job.rows(); ++row) ASSERT_TRUE(job.row_done(row)) << where;
                    // Every row where its place says, and together the whole picture.
                    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height, untouched);
                    for (int row = 0; row < job.rows(); ++row) {
                        const PictureJob::RowPlace at = job.place_of(row);
                        for (int i = 0; i < at.count; ++i)
                            rows[static_cast<std::size_t>(at.y) * width + at.x + 2 * i] = job.row_colours(row)[i];
                    }
                    EXPECT_EQ(rows, expected) << where;
                }
                job.owner_helps(false);
            }
    }
}

TEST(PictureJob, TheOwnerLeavesPiecesThatMightBeSlowToTheWorkers) {
    WorkerPool pool(WorkerPool::caller_only);  // every piece is left to the owner
    PictureJob job;
    job.owner_helps(true);
    const View deep{mandel, -0.7436447860, 0.1318252536, 2000.0, 1e9, 1.0};
    const auto passes = passes_of(deep, 64, 48);
    PictureOutput ahead;
    ahead.width = 64;
    ahead.height = 48;
    // At a cap of 1e9 one piece may take seconds: the owner must stay free for the keys.
    ASSERT_TRUE(job.begin(pool, {deep.fractaltype, deep.iter, deep.g}, passes, ahead));
    job.start();
    EXPECT_FALSE(job.help_briefly());
    EXPECT_FALSE(job.row_done(0));
    // The same picture at a cap of 50 is short work in every piece.
    ASSERT_TRUE(job.begin(pool, {deep.fractaltype, 50.0, deep.g}, passes, ahead));
    job.start();
    EXPECT_TRUE(job.help_briefly());
    // A job whose owner does not help never takes a piece on the owner's thread.
    job.owner_helps(false);
    ASSERT_TRUE(job.begin(pool, {deep.fractaltype, 50.0, deep.g}, passes, ahead));
    job.start();
    EXPECT_FALSE(job.help_briefly());
    job.stop();
}

// Every row of a stopped picture is either whole and the reference's, or untouched.
void expect_whole_rows_only(const PictureJob& job, const std::vector<std::uint8_t>& screen,
                            const std::vector<std::uint8_t>& expected, int width, int& done) {
    done = 0;
    for (int p = 0; p < job.passes(); ++p) {
        const PassPlan& pass = job.pass(p);
        for (std::size_t j = 0; j < pass.rows.size(); ++j) {
            const int row = job.first_row_of(p) + static_cast<int>(j);
            const std::size_t y = pass.first_row + 2 * j;
            for (std::size_t i = 0; i < pass.columns.size(); ++i) {
                const std::size_t at = y * width + pass.first_column + 2 * i;
                ASSERT_EQ(screen[at], job.row_done(row) ? expected[at] : untouched) << "pass " << p << " row " << j;
            }
            done += job.row_done(row);
        }
    }
}

// Keeps every worker of `pool` from its making until release(): jobs started meanwhile
// wait behind it, however fast the machine.
class HeldWorkers final : public PoolJob {
public:
    explicit HeldWorkers(WorkerPool& pool) : pool_(pool) { pool_.start(*this); }
    ~HeldWorkers() override {
        release();
        pool_.finish(*this);
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }
    void work(int) override {
        std::unique_lock lock(mutex_);
        released_cv_.wait(lock, [this] { return released_; });
    }

private:
    WorkerPool& pool_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

TEST(PictureJob, AStoppedPictureHoldsWholeRowsOnlyAndGoesOnWhereItWasResumed) {
    // Rows slow enough that the workers are busy on many rows when the stop comes.
    const View slow{mandel, -0.7436447860, 0.1318252536, 2000.0, 20000.0, 1.0};
    constexpr int width = 320;
    constexpr int height = 200;
    const auto expected = reference_picture(slow, width, height);
    const auto passes = passes_of(slow, width, height);
    for (const int workers : {0, 4}) {
        WorkerPool pool(workers == 0 ? WorkerPool::caller_only : workers);
        PictureJob job;
        // The flag is raised from outside (as the key poll does) once the drawing thread
        // has taken row `last`: in pass 1, in the middle and at the last row of all.
        for (const int last : {0, 37, 101, 250, 399}) {
            std::vector<std::uint8_t> screen(static_cast<std::size_t>(width) * height, untouched);
            PictureOutput output;
            output.out = screen.data();
            output.stride = width;
            std::atomic<bool> stop{false};
            ASSERT_TRUE(job.begin(pool, {slow.fractaltype, slow.iter, slow.g}, passes, output, {1, 0}, &stop));
            job.start();
            for (int row = 0; row <= last; ++row)
                while (!job.wait_row(row, 5)) {
                }
            stop.store(true);
            job.finish();
            EXPECT_FALSE(job.running());
            int done = 0;
            expect_whole_rows_only(job, screen, expected, width, done);
            EXPECT_GE(done, last + 1) << workers << " workers, stopped after row " << last;
            // Alone, the drawing thread computes exactly up to the row it waits for.
            if (workers == 0) {
                EXPECT_EQ(done, last + 1);
            }
        }
    }

    // The job's own flag: stopped in pass 2, resumed from pass 3, which then ends whole.
    for (const int workers : {0, 3}) {
        WorkerPool pool(workers == 0 ? WorkerPool::caller_only : workers);
        std::vector<std::uint8_t> screen(static_cast<std::size_t>(width) * height, untouched);
        PictureOutput output;
        output.out = screen.data();
        output.stride = width;
        PictureJob job;
        ASSERT_TRUE(job.begin(pool, {slow.fractaltype, slow.iter, slow.g}, passes, output, {1, 0}));
        job.start();
        const int in_pass_two = job.first_row_of(1) + 10;
        for (int row = 0; row <= in_pass_two; ++row)
            while (!job.wait_row(row, 20)) {
            }
        job.stop();
        EXPECT_FALSE(job.running());
        int done = 0;
        expect_whole_rows_only(job, screen, expected, width, done);
        // The workers may have gone on to the last passes before the stop; alone, the
        // drawing thread has left them all.
        int left = 0;
        for (int row = job.first_row_of(2); row < job.rows(); ++row) left += !job.row_done(row);
        if (workers == 0) {
            EXPECT_EQ(left, job.rows() - job.first_row_of(2));
        }
        // Resumed, the whole of it is the passes from there on: the rows left out before
        // stay as they were. The workers are held until the job has been looked at.
        {
            std::optional<HeldWorkers> held;
            if (workers > 0) held.emplace(pool);
            job.start(2);
            EXPECT_EQ(job.all_done(), left == 0) << workers << " workers";
        }
        while (!job.wait_all(20)) {
        }
        job.finish();
        expect_whole_rows_only(job, screen, expected, width, done);
        for (int row = 0; row < job.first_row_of(1) + 11; ++row) EXPECT_TRUE(job.row_done(row)) << row;
        for (int row = job.first_row_of(2); row < job.rows(); ++row) EXPECT_TRUE(job.row_done(row)) << row;
        // Resumed in the pass it was stopped in (as a key after Escape goes on with the
        // pass being drawn): the pieces done before are not handed out again, and the
        // rest of the pass is computed.
        job.start(1);
        while (!job.wait_all(20)) {
        }
        job.finish();
        expect_whole_rows_only(job, screen, expected, width, done);
        for (int row = 0; row < job.rows(); ++row) EXPECT_TRUE(job.row_done(row)) << workers << " workers, row " << row;
    }
}

TEST(PictureJob, AStopEndsTheRowsInFlightWhateverTheCap) {
    // Eight copies of a row of this view that runs for a long time at this cap (points
    // that neither escape nor settle): every thread is inside one when the stop comes.
    const View endless{mandel_fun, 0.0, 0.0, 1.0, 1e7, 1.0};
    PassPlan slow = passes_of(endless, 64, 48)[0];
    slow.rows.assign(8, slow.rows[9]);
    constexpr int width = 64;
    constexpr int height = 16;
    for (const int workers : {0, 4}) {
        WorkerPool pool(workers == 0 ? WorkerPool::caller_only : workers);
        std::vector<std::uint8_t> screen(static_cast<std::size_t>(width) * height, untouched);
        PictureOutput output;
        output.out = screen.data();
        output.stride = width;
        std::atomic<bool> stop{false};
        PictureJob job;
        ASSERT_TRUE(job.begin(pool, {endless.fractaltype, endless.iter, endless.g}, {&slow, 1}, output, {1, 0}, &stop));
        job.start();
        // The flag comes from elsewhere while the threads are inside their rows (without
        // workers the waiting thread computes itself, so only another thread can raise it).
        std::thread raiser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop.store(true);
        });
        const int last = job.rows() - 1;
        while (!job.wait_row(last, 5) && !job.stopped()) {
        }
        raiser.join();
        job.finish();
        EXPECT_FALSE(job.running());
        int done = 0;
        for (int row = 0; row < job.rows(); ++row) done += job.row_done(row);
        // At most the rows that were in flight; the others were never begun.
        EXPECT_LE(done, std::max(1, workers)) << workers << " workers";
        // Rows that were stopped left no pixel behind, rows done are whole.
        for (std::size_t j = 0; j < slow.rows.size(); ++j) {
            const std::size_t y = slow.first_row + 2 * j;
            for (std::size_t i = 0; i < slow.columns.size(); ++i) {
                const std::uint8_t pixel = screen[y * width + slow.first_column + 2 * i];
                if (job.row_done(static_cast<int>(j))) {
                    ASSERT_NE(pixel, untouched) << j;
                } else {
                    ASSERT_EQ(pixel, untouched) << j;
                }
            }
        }
    }
}

TEST(WorkerPool, RunsWithTheThreadsTheSystemGivesDownToNone) {
    const View v = views[0];
    constexpr int width = 64;
    constexpr int height = 48;
    const auto expected = reference_picture(v, width, height);
    ::testing::internal::CaptureStderr();
    for (const int allowed : {0, 2}) {
        refuse_thread_starts_after(allowed);
        WorkerPool pool(6);
        // A frame on a pool of its own, which comes up short too.
        std::vector<std::uint8_t> frame(width * height, untouched);
        FrameHooks hooks;
        hooks.threads = 6;
        ASSERT_TRUE(render_frame_indexes({v.fractaltype, v.p, v.q, 5.4 / v.zoom, 4.0 / v.zoom, v.iter, v.g}, width,
                                         height, frame.data(), width, hooks));
        refuse_thread_starts_after(-1);
        EXPECT_EQ(pool.threads(), allowed);
        EXPECT_EQ(pool.threads_wanted(), 6);
        std::vector<std::uint8_t> screen(width * height, untouched);
        PictureJob job;
        PictureOutput output;
        output.out = screen.data();
        output.stride = width;
        ASSERT_TRUE(job.begin(pool, {v.fractaltype, v.iter, v.g}, passes_of(v, width, height), output));
        run_in_order(job);
        EXPECT_EQ(screen, expected) << allowed;
        EXPECT_EQ(frame, expected) << allowed;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Said once in the whole run, however many pools come up short.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("worker threads could be started"), std::string::npos) << said;
}

TEST(WorkerPool, AFailureOnAWorkerReachesTheCaller) {
    for (const int workers : {0, 3}) {
        WorkerPool pool(workers == 0 ? WorkerPool::caller_only : workers);
        EXPECT_THROW(parallel_for(pool, 1000,
                                  [&](int i) {
                                      if (i == 400) throw std::bad_alloc();
                                  }),
                     std::bad_alloc)
            << workers << " workers";
        EXPECT_FALSE(pool.running());
        // The pool takes the next job as usual.
        std::atomic<int> after{0};
        parallel_for(pool, 100, [&](int) { after.fetch_add(1); });
        EXPECT_EQ(after.load(), 100);
    }
}

// A job that notes, for every worker, the order in which it entered the jobs.
class OrderedJob final : public PoolJob {
public:
    OrderedJob(std::atomic<int>& clock, int threads, std::chrono::microseconds hold)
        : clock_(clock), entered_(static_cast<std::size_t>(threads) + 1), hold_(hold) {}
    void work(int worker) override {
        entered_[static_cast<std::size_t>(worker)].store(clock_.fetch_add(1) + 1);
        std::this_thread::sleep_for(hold_);
        runs_.fetch_add(1);
    }
    int runs() const { return runs_.load(); }
    int entered(int worker) const { return entered_[static_cast<std::size_t>(worker)].load(); }

private:
    std::atomic<int>& clock_;
    std::vector<std::atomic<int>> entered_;
    std::chrono::microseconds hold_;
    std::atomic<int> runs_{0};
};

// Jobs started while others run follow them: every worker goes through every job once,
// in the order they were started, and a third job waits for the first to be finished.
TEST(WorkerPool, JobsStartedWhileOthersRunFollowThemInOrder) {
    for (const int workers : {1, 4}) {
        WorkerPool pool(workers);
        std::atomic<int> clock{0};
        OrderedJob first(clock, workers, std::chrono::milliseconds(20));
        OrderedJob second(clock, workers, std::chrono::microseconds(0));
        OrderedJob third(clock, workers, std::chrono::microseconds(0));
        OrderedJob fourth(clock, workers, std::chrono::microseconds(0));
        pool.start(first);
        pool.start(second);
        pool.start(third);
        EXPECT_TRUE(pool.running(first));
        EXPECT_TRUE(pool.running(second));
        EXPECT_TRUE(pool.running(third));
        pool.start(fourth);  // the first is finished to make room
        EXPECT_FALSE(pool.running(first));
        EXPECT_EQ(first.runs(), workers);
        pool.finish(fourth);
        EXPECT_TRUE(pool.running(second));  // finished by their owners only
        EXPECT_TRUE(pool.running(third));
        pool.finish();
        EXPECT_FALSE(pool.running());
        for (int w = 1; w <= workers; ++w) {
            EXPECT_LT(first.entered(w), second.entered(w)) << "worker " << w;
            EXPECT_LT(second.entered(w), third.entered(w)) << "worker " << w;
            EXPECT_LT(third.entered(w), fourth.entered(w)) << "worker " << w;
        }
        EXPECT_EQ(second.runs(), workers);
        EXPECT_EQ(third.runs(), workers);
        EXPECT_EQ(fourth.runs(), workers);
    }
}

TEST(WorkerPool, ParallelForRunsEveryIndexOnce) {
    for (const int workers : {0, 1, 5}) {
        WorkerPool pool(workers == 0 ? WorkerPool::caller_only : workers);
        std::vector<std::atomic<int>> runs(1000);
        parallel_for(pool, 1000, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
        for (const auto& r : runs) ASSERT_EQ(r.load(), 1);
    }
}

}  // namespace
}  // namespace vx::testing
