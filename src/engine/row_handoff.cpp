#include "engine/row_handoff.h"

#include <array>
#include <chrono>
#include <cstdlib>

#include "engine/program_state.h"
#include "engine/renderer.h"
#include "host/clock.h"
#include "host/keyboard.h"
#include "kit/kit.h"

namespace vx::engine {

namespace {

// How often the keyboard is read while a row is slow: Escape acts well within 0.2 s.
constexpr int key_poll_ms = 20;
// How long the end of the program waits for the workers to leave a picture.
constexpr int exit_wait_ms = 100;

using PollClock = std::chrono::steady_clock;

// Waits until row `row` of `job` is done (or every row: PictureJob::all_rows),
// computing short pieces of the job meanwhile when it lets its owner help. About every
// key_poll_ms of the wait `poll()` is asked whether to go on (`polled`: when it last
// was). False when the job was stopped or `poll` said no.
template <class Poll>
bool wait_polling(PictureJob& job, int row, PollClock::time_point& polled, Poll poll) {
    const bool every_row = row == PictureJob::all_rows;
    const auto done = [&] { return every_row ? job.all_done() : job.row_done(row); };
    while (!done()) {
        const bool helped = job.help_briefly();
        if (!helped && (every_row ? job.wait_all(key_poll_ms) : job.wait_row(row, key_poll_ms))) return true;
        if (job.stopped()) return false;
        if (helped && PollClock::now() - polled < std::chrono::milliseconds(key_poll_ms)) continue;
        polled = PollClock::now();
        if (!poll()) return false;
    }
    return true;
}

}  // namespace

bool row_check(bool more_rows) {
    while (true) {
        if (!host::kbhit() && more_rows && BOKSTAV != 27) return true;
        if (!host::kbhit()) return false;
        BOKSTAV = static_cast<signed char>(host::getch());
        ENDANIM = BOKSTAV;
        if (BOKSTAV == 27 || !more_rows) return false;
    }
}

bool await_row(PictureJob& job, int row) {
    // Most rows of a quick picture are there when the walk comes to them.
    if (job.row_done(row)) return true;
    auto polled = PollClock::now();
    return wait_polling(job, row, polled, [&job] {
        // Busy, not waiting for the user: the window shows the rows that have landed.
        kit::mark_drawn();
        // Only Escape is taken here; other keys wait for the row check, which reads them
        // one at a time in the order it always has.
        if (!host::take_escape()) return true;
        BOKSTAV = 27;
        ENDANIM = 27;
        job.stop();
        return false;
    });
}

bool await_whole_job(PictureJob& job, std::int64_t until) {
    auto polled = PollClock::now();
    const auto poll = [until] {
        // Busy, not waiting for the user; the picture is not on the screen yet.
        kit::mark_busy();
        return !host::kbhit() && (until == 0 || kit::now_us() < until);
    };
    return wait_polling(job, PictureJob::all_rows, polled, poll);
}

namespace {

// Never destroyed, like the pool their workers belong to. The program may end in the
// middle of a picture (a stop signal, the window closed at an input poll): the jobs are
// stopped then, before the screen their workers write into goes away (later, since the
// screen was there before these jobs), and a worker that is still inside a row writes
// nothing when it comes out.
PictureJob* const* lasting_jobs() {
    static const std::array<PictureJob*, 1 + pictures_ahead> jobs = [] {
        std::array<PictureJob*, 1 + pictures_ahead> made{};
        for (PictureJob*& job : made) job = new PictureJob();
        return made;
    }();
    static const bool stopped_at_exit = [] {
        std::atexit([] {
            for (PictureJob* job : jobs) job->stop_within(exit_wait_ms);
        });
        return true;
    }();
    (void)stopped_at_exit;
    return jobs.data();
}

}  // namespace

PictureJob& screen_job() { return *lasting_jobs()[0]; }

PictureJob& ahead_job(int n) { return *lasting_jobs()[1 + n % pictures_ahead]; }

}  // namespace vx::engine
