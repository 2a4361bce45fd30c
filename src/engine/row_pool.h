// Every core on one picture at a time. The pool runs one job at a time on all its
// workers; a job hands out its own pieces (an atomic counter, no queue), so starting a
// picture costs one wake-up and the workers never wait for each other.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::engine {

// Work for every worker of the pool at once.
class PoolJob {
public:
    virtual ~PoolJob() = default;
    // Takes pieces of the job until none is left (or the job was stopped), on worker
    // `worker` (1 ... threads; 0 is the thread that started the job, when it helps).
    virtual void work(int worker) = 0;
};

class WorkerPool {
public:
    // `threads` workers; 0 means one per core, `caller_only` none at all. When the system
    // refuses threads the pool runs with those it got, down to none: then the caller
    // computes alone.
    static constexpr int caller_only = -1;
    explicit WorkerPool(int threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()); }
    // The workers asked for, before the system had its say.
    int threads_wanted() const { return wanted_; }

    // Every worker runs job.work once. A job started while others run follows them: the
    // workers go on with it as they leave the one before, without a wake-up (when every
    // slot holds a job, the oldest is finished first). The job must outlive the matching
    // finish.
    void start(PoolJob& job);
    // Returns once no worker is inside `job` any more (at once when it is not running).
    void finish(PoolJob& job);
    // The same for every job started.
    void finish();
    // finish(job), waiting at most `ms` milliseconds; false when a worker is still
    // inside (the job then stays running).
    bool finish_within(PoolJob& job, int ms);
    // Jobs that can be started and not yet finished at once (then the next start waits
    // for the oldest of them).
    static constexpr int jobs_at_once = 3;

    // Started and not yet finished: any job, or `job`.
    bool running() const {
        return std::any_of(std::begin(slots_), std::end(slots_), [](const Slot& s) { return s.job != nullptr; });
    }
    bool running(const PoolJob& job) const {
        return std::any_of(std::begin(slots_), std::end(slots_), [&](const Slot& s) { return s.job == &job; });
    }

private:
    // A job and the workers not yet through it. Jobs take the slots in turn: job n is in
    // slot n % jobs_at_once, and every worker runs every job in the order they were
    // started.
    struct Slot {
        PoolJob* job = nullptr;  // set by start, cleared by finish (the owner's thread only)
        alignas(64) std::atomic<int> busy{0};
    };

    void run(int worker);
    Slot* slot_of(const PoolJob& job);
    bool finish_slot(Slot& slot, int ms);  // ms < 0: as long as it takes

    std::vector<std::thread> workers_;
    int wanted_ = 0;
    Slot slots_[jobs_at_once];

    alignas(64) std::atomic<std::uint64_t> generation_{0};  // counts jobs started
    alignas(64) std::mutex mutex_;
    std::condition_variable wake_;  // workers: a new job or the end
    std::condition_variable idle_;  // the owner: the last worker left a job
    std::atomic<bool> owner_waiting_{false};
    bool quitting_ = false;
};

// Runs work(0) ... work(count - 1) once each on the pool's workers and the calling
// thread, returning when all are done; while the pool has a job of its own, the calling
// thread does them alone. When a call throws, the indexes not begun are left and the
// first exception is thrown again here, once every thread is out.
void parallel_for(WorkerPool& pool, int count, const std::function<void(int)>& work);

// The pool the renderers share, made on first use (one worker per core, or as set below).
WorkerPool& shared_worker_pool();
// Replaces the shared pool by one of `threads` workers (0: one per core), for
// measurements; no job may be running.
void use_worker_threads(int threads);
// A pool for pictures computed while `others` threads of the program work beside them
// (an animation's drawing thread and file writers): the shared pool's size less those,
// so that no thread waits for a core; the shared pool itself when that leaves none.
// Made on first use for each size and kept, asleep when idle.
WorkerPool& worker_pool_beside(int others);
// The workers worker_pool_beside(others) is made with.
int worker_threads_beside(int others);

// For tests: thread starts after the first `n` fail as if the system refused them
// (negative: no such limit).
void refuse_thread_starts_after(int n);

// The program the pool names at the start of what it says on standard error: "vorbelix"
// unless the program running it sets its own (`name` must outlive the pools).
void set_program_name(const char* name);

}  // namespace vx::engine
