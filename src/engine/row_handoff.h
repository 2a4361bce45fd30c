// The drawing thread's side of a picture on the pool: it takes the rows in drawing
// order and keeps looking for Escape while a row is slow to come.
#pragma once

#include <cstdint>

#include "engine/picture_job.h"

namespace vx::engine {

// The row check before every row: the keyboard is tested, a waiting key is read into
// BOKSTAV and ENDANIM (and the check made again); true when the next row is to be drawn,
// that is while `more_rows` and the last key is not Escape.
bool row_check(bool more_rows);

// Waits until row `row` of `job` is done (computing short pieces of it meanwhile when
// the job lets its owner help). While it takes long, the keyboard is polled: Escape among
// the waiting keys is read (into BOKSTAV and ENDANIM, with the keys before it) and stops
// the job at once, so the rows in flight are never drawn; other keys are left for the
// next row check. False after Escape.
bool await_row(PictureJob& job, int row);

// Waits until every row of `job` is done, reading no key: false as soon as a key waits
// (for the caller's row checks to read), the job was stopped, or the clock (now_us)
// reached `until` (0: no such time).
bool await_whole_job(PictureJob& job, std::int64_t until = 0);

// The job the full-screen renderer, the preview and whole frames share (one at a time).
PictureJob& screen_job();
// How many pictures are computed ahead of their turn at once (an animation's next frames),
// and the jobs they take in turn, n = 0, 1, 2, ...
inline constexpr int pictures_ahead = 3;
// They all fit on a pool together, so preparing the last of them never waits for an
// earlier one to end.
static_assert(pictures_ahead <= WorkerPool::jobs_at_once);
PictureJob& ahead_job(int n);

}  // namespace vx::engine
