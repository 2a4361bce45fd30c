#include "engine/frame_files.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "engine/program_state.h"
#include "engine/row_pool.h"
#include "engine/save_picture.h"
#include "engine/stored_picture.h"
#include "host/atomic_file.h"
#include "host/pictures.h"
#include "kit/kit.h"

namespace vx::engine {

namespace {

struct Frame {
    enum class State { waiting, writing, written, failed };
    FrameMoment moment;
    host::FileBeside file;
    State state = State::waiting;
};

// Encodes a screen with its palette and view (its rows spread over `spread`, or all on
// this thread) and opens, writes and syncs the hidden file prepared for it; on failure
// the file is gone.
bool write_picture_file(const kit::ParallelFor& spread, const std::uint8_t* pixels, int width, int height,
                        const kit::PaletteData& palette, const kit::ViewRecord& view, host::FileBeside& file) {
    try {
        std::string bytes = kit::encode_pcx_with(spread, pixels, width, height, width, palette);
        if (!bytes.empty() && kit::put_view_record(bytes, view) && host::open_file_beside(file) &&
            host::write_to_file_beside(file, bytes) && host::sync_file_beside(file))
            return true;
    } catch (const std::bad_alloc&) {
    }
    host::drop_file_beside(file);
    return false;
}

bool write_frame(Frame& frame) {
    const FrameMoment& m = frame.moment;
    return write_picture_file({}, m.pixels.get(), m.width, m.height, m.palette, m.view, frame.file);
}

class Writers {
public:
    ~Writers() { stop(); }

    // The threads of an earlier run stay for the next one when their number is right.
    void start(int count) {
        if (threads() != count) stop();
        std::lock_guard lock(mutex_);
        quitting_ = false;
        cancelled_ = false;
        for (int i = threads(); i < count; ++i) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break;  // those the system gave
            }
        }
        limit_ = static_cast<std::size_t>(threads()) + 2;
    }

    bool running() const { return !threads_.empty(); }
    int threads() const { return static_cast<int>(threads_.size()); }

    // Puts the written frames in place in order, while more than `keep` are on their way
    // waiting for the oldest. A frame that failed is taken out and returned, every later
    // one removed unnamed.
    std::unique_ptr<Frame> settle(std::size_t keep) {
        std::unique_lock lock(mutex_);
        while (!frames_.empty()) {
            Frame& oldest = *frames_.front();
            if (oldest.state == Frame::State::written) {
                lock.unlock();
                const bool named = host::put_synced_file_in_place(oldest.file);
                lock.lock();
                if (named) {
                    oldest.moment.pixels.reset();
                    spare_.push_back(std::move(frames_.front()));
                    frames_.pop_front();
                    continue;
                }
                oldest.state = Frame::State::failed;
            }
            if (oldest.state == Frame::State::failed) {
                cancelled_ = true;
                landed_.wait(lock, [&] {
                    return std::none_of(frames_.begin(), frames_.end(),
                                        [](const auto& f) { return f->state == Frame::State::writing; });
                });
                std::unique_ptr<Frame> failed = std::move(frames_.front());
                frames_.pop_front();
                for (const auto& later : frames_) host::drop_file_beside(later->file);
                frames_.clear();
                return failed;
            }
            if (frames_.size() <= keep) break;
            landed_.wait(lock);
        }
        return nullptr;
    }

    std::size_t limit() const { return limit_; }

    // A frame to fill: one put in place before, with its memory, or a new one.
    std::unique_ptr<Frame> fresh() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return std::make_unique<Frame>();
        std::unique_ptr<Frame> frame = std::move(spare_.back());
        spare_.pop_back();
        frame->file = {};
        frame->state = Frame::State::waiting;
        return frame;
    }

    void add(std::unique_ptr<Frame> frame) {
        {
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(frame));
        }
        work_.notify_one();
    }

    // Every frame is settled first.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            Frame* next = nullptr;
            work_.wait(lock, [&] {
                if (!cancelled_)
                    for (const auto& f : frames_)
                        if (f->state == Frame::State::waiting) {
                            next = f.get();
                            return true;
                        }
                return quitting_;
            });
            if (next == nullptr) return;
            next->state = Frame::State::writing;
            lock.unlock();
            const bool written = write_frame(*next);
            lock.lock();
            next->state = written ? Frame::State::written : Frame::State::failed;
            landed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;               // writers: a frame waits, or the end
    std::condition_variable landed_;             // the drawing thread: a frame was written or failed
    std::deque<std::unique_ptr<Frame>> frames_;  // oldest first
    // Frames put in place, kept with their memory for the next frames and runs (as many
    // as were ever on their way at once).
    std::vector<std::unique_ptr<Frame>> spare_;
    std::vector<std::thread> threads_;
    std::size_t limit_ = 0;
    bool quitting_ = false;
    bool cancelled_ = false;  // a frame failed: the later ones are not written
};

// At namespace scope, so that it outlives the exit handler that finishes a run cut off.
Writers writers;

// The screen's pixels: the stored picture's when it is the screen (as after every frame),
// else a copy.
std::shared_ptr<const std::uint8_t[]> screen_now() {
    const int width = kit::screen_width();
    const int height = kit::screen_height();
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    kit::SharedScreen stored = kit::share_stored_screen(HANDLE);
    if (stored.pixels != nullptr && stored.width == width && stored.height == height &&
        std::memcmp(stored.pixels.get(), kit::screen_pixels(), size) == 0)
        return std::move(stored.pixels);
    std::shared_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    std::memcpy(copy.get(), kit::screen_pixels(), size);
    return copy;
}

void take_moment(FrameMoment& m) {
    m.params = image_params;
    m.working = working_values;
    m.renderer = renderer_state;
    m.width = kit::screen_width();
    m.height = kit::screen_height();
    m.pixels = screen_now();
    m.palette = kit::screen_palette();
    m.saveres = SAVERES;
    m.temppal = TEMPPAL;
    m.view = stored_picture.view;
}

// The run as it was when the frame that failed was handed over, its picture stored.
void put_back(const FrameMoment& m) {
    image_params = m.params;
    working_values = m.working;
    renderer_state = m.renderer;
    if (kit::screen_width() == m.width && kit::screen_height() == m.height) {
        kit::put_screen(m.pixels.get());
        kit::XMSFREE(HANDLE);
        HANDLE = kit::XMSSCREENGET();
    }
    SAVERES = m.saveres;
    TEMPPAL = m.temppal;
    stored_picture.view = m.view;
}

void say(bool saved) {
    ER = saved ? 1 : 0;
    ERRORMSG = saved ? MSG_PICTURE_SAVED : MSG_SAVE_FAILED;
}

// Settles with at most `keep` frames left on their way; false when one failed, the run
// then put back to it.
bool settle(std::size_t keep) {
    const std::unique_ptr<Frame> failed = writers.settle(keep);
    if (!failed) return true;
    put_back(failed->moment);
    say(false);
    return false;
}

// The writers a run starts.
int run_writers() {
    // A writer encodes a frame in about the time a few workers compute one. The one-pixel
    // walk writes its frames itself, one after the other, as the program of old did.
    const int threads = shared_worker_pool().threads();
    const bool behind = pixel_path_in_use() == PixelPath::fast && threads > 0;
    return behind ? std::clamp(threads / 4, 1, 4) : 0;
}

// The last frame, written on this thread: nothing else is drawn or computed now.
void write_last_frame(const std::string& path) {
    host::FileBeside file;
    WorkerPool& pool = frame_workers();
    const kit::ParallelFor spread = [&pool](int count, const std::function<void(int)>& work) {
        parallel_for(pool, count, work);
    };
    const bool written = host::prepare_file_beside(path, file) &&
                         write_picture_file(spread, kit::screen_pixels(), kit::screen_width(), kit::screen_height(),
                                            kit::screen_palette(), stored_picture.view, file);
    // The frames before it come first: when one of them failed, this one is not kept.
    if (!settle(0)) {
        host::drop_file_beside(file);
        return;
    }
    say(written && host::put_synced_file_in_place(file));
}

}  // namespace

void begin_frame_files() { writers.start(run_writers()); }

int frame_worker_threads() {
    const int writing = run_writers();
    return writing == 0 ? 0 : worker_threads_beside(writing);
}

WorkerPool& run_frame_workers() { return worker_pool_beside(run_writers()); }

void hand_over_frame(bool last) {
    Writers& w = writers;
    if (!w.running()) {
        SAVEPIC();
        return;
    }
    if (last) {
        write_last_frame(host::picture_host_path(FILEE.c_str()));
        return;
    }
    if (!settle(w.limit() - 1)) return;
    std::unique_ptr<Frame> frame = w.fresh();
    const std::string path = host::picture_host_path(FILEE.c_str());
    bool begun = !path.empty() && host::prepare_file_beside(path, frame->file);
    if (begun) {
        try {
            take_moment(frame->moment);
        } catch (const std::bad_alloc&) {
            host::drop_file_beside(frame->file);
            begun = false;
        }
    }
    if (!begun) {
        // This frame fails, unless one before it already did.
        if (settle(0)) say(false);
        return;
    }
    w.add(std::move(frame));
    say(true);
}

WorkerPool& frame_workers() { return worker_pool_beside(writers.threads()); }

bool finish_frame_files() {
    // The writers wait, asleep, for the next run.
    return settle(0);
}

void reset_frame_files() {
    writers.settle(0);
    writers.stop();
}

}  // namespace vx::engine
