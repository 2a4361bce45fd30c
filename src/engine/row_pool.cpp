#include "engine/row_pool.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <system_error>

namespace vx::engine {

namespace {

// About a third of a millisecond of waiting for the next job before a worker sleeps:
// pictures that follow each other (animations, held clicks) find the workers awake,
// and an idle program has every worker asleep soon after its last picture.
constexpr int worker_spins = 10000;
// The owner's brief wait for the last worker before it sleeps.
constexpr int owner_spins = 2000;

std::atomic<int> thread_start_limit{-1};
std::atomic<const char*> program_name{"vorbelix"};

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool may_start_thread(int started) {
    const int limit = thread_start_limit.load();
    return limit < 0 || started < limit;
}

}  // namespace

void refuse_thread_starts_after(int n) { thread_start_limit.store(n); }

void set_program_name(const char* name) { program_name.store(name); }

WorkerPool::WorkerPool(int wanted) {
    if (wanted == caller_only) {
        wanted = 0;
    } else if (wanted <= 0) {
        wanted = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    }
    wanted_ = wanted;
    workers_.reserve(static_cast<std::size_t>(wanted));
    for (int i = 0; i < wanted; ++i) {
        if (!may_start_thread(i)) break;
        // A system short of threads or memory refuses a thread with an exception (of
        // either kind: one that left here would end the program over the workers already
        // running); the pool then computes with the workers it has (the caller alone when none).
        try {
            workers_.emplace_back([this, i] { run(i + 1); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    if (threads() < wanted_) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::fprintf(stderr, "%s: only %d of %d worker threads could be started; computing with fewer\n",
                         program_name.load(), threads(), wanted_);
    }
}

WorkerPool::~WorkerPool() {
    if (running()) finish();
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void WorkerPool::start(PoolJob& job) {
    const std::uint64_t number = generation_.load() + 1;
    Slot& slot = slots_[number % jobs_at_once];
    if (slot.job != nullptr) finish_slot(slot, -1);  // the oldest of those started
    slot.job = &job;
    slot.busy.store(threads());
    {
        // Under the lock, so that no worker can check for a new job and fall asleep
        // between the two steps.
        std::lock_guard lock(mutex_);
        generation_.store(number);
    }
    // Cheap when every worker is still busy or spinning: nobody waits on the condition.
    wake_.notify_all();
}

WorkerPool::Slot* WorkerPool::slot_of(const PoolJob& job) {
    for (Slot& slot : slots_)
        if (slot.job == &job) return &slot;
    return nullptr;
}

bool WorkerPool::finish_slot(Slot& slot, int ms) {
    for (int i = 0; i < owner_spins && slot.busy.load() != 0; ++i) pause();
    if (slot.busy.load() != 0) {
        owner_waiting_.store(true);
        std::unique_lock lock(mutex_);
        const auto left = [&] { return slot.busy.load() == 0; };
        bool done = true;
        if (ms < 0) {
            idle_.wait(lock, left);
        } else {
            done = idle_.wait_for(lock, std::chrono::milliseconds(ms), left);
        }
        owner_waiting_.store(false);
        if (!done) return false;
    }
    slot.job = nullptr;
    return true;
}

void WorkerPool::finish(PoolJob& job) {
    if (Slot* slot = slot_of(job)) finish_slot(*slot, -1);
}

void WorkerPool::finish() {
    // The oldest job first: the workers run them in order.
    const std::uint64_t newest = generation_.load();
    for (std::uint64_t back = jobs_at_once; back-- > 0;) {
        Slot& slot = slots_[(newest + jobs_at_once - back) % jobs_at_once];
        if (slot.job != nullptr) finish_slot(slot, -1);
    }
}

bool WorkerPool::finish_within(PoolJob& job, int ms) {
    Slot* slot = slot_of(job);
    return slot == nullptr || finish_slot(*slot, ms);
}

void WorkerPool::run(int worker) {
    std::uint64_t done = 0;  // the jobs this worker has been through
    while (true) {
        const std::uint64_t next = done + 1;
        std::uint64_t now = generation_.load();
        for (int i = 0; i < worker_spins && now < next; ++i) {
            pause();
            now = generation_.load();
        }
        if (now < next) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quitting_ || generation_.load() >= next; });
            if (generation_.load() < next) return;  // quitting
        }
        // The slot's job was written before the generation moved on, and stays until its
        // busy count is 0.
        Slot& slot = slots_[next % jobs_at_once];
        slot.job->work(worker);
        done = next;
        if (slot.busy.fetch_sub(1) == 1 && owner_waiting_.load()) {
            std::lock_guard lock(mutex_);
            idle_.notify_all();
        }
    }
}

namespace {

class IndexJob final : public PoolJob {
public:
    IndexJob(int count, const std::function<void(int)>& work) : count_(count), work_(work) {}
    void work(int) override {
        // An exception must not leave a worker's thread (that would end the program): the
        // first one is kept for the caller, and the indexes not begun are left.
        try {
            for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) work_(i);
        } catch (...) {
            next_.store(count_);
            if (!failed_.exchange(true)) error_ = std::current_exception();
        }
    }
    void rethrow() const {
        if (failed_.load()) std::rethrow_exception(error_);
    }

private:
    const int count_;
    const std::function<void(int)>& work_;
    alignas(64) std::atomic<int> next_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;  // written once, by the thread that set failed_
};

}  // namespace

void parallel_for(WorkerPool& pool, int count, const std::function<void(int)>& work) {
    IndexJob job(count, work);
    const bool spread = !pool.running() && pool.threads() > 0;
    if (spread) pool.start(job);
    job.work(0);
    if (spread) pool.finish(job);
    job.rethrow();
}

namespace {

WorkerPool* shared_pool = nullptr;
int shared_threads = 0;

}  // namespace

WorkerPool& shared_worker_pool() {
    // Never destroyed: exit handlers may still render while static objects go away.
    if (shared_pool == nullptr) shared_pool = new WorkerPool(shared_threads);
    return *shared_pool;
}

int worker_threads_beside(int others) {
    const int threads = shared_worker_pool().threads();
    return others > 0 && threads - others >= 1 ? threads - others : threads;
}

WorkerPool& worker_pool_beside(int others) {
    WorkerPool& shared = shared_worker_pool();
    const int threads = worker_threads_beside(others);
    if (threads == shared.threads()) return shared;
    // Never destroyed, like the shared pool: jobs keep their pool.
    static std::map<int, WorkerPool*> pools;
    WorkerPool*& pool = pools[threads];
    if (pool == nullptr) pool = new WorkerPool(threads);
    return *pool;
}

void use_worker_threads(int threads) {
    shared_threads = threads;
    delete shared_pool;
    shared_pool = new WorkerPool(threads);
}

}  // namespace vx::engine
