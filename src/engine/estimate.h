// What a full picture will take, told by its preview: Precalc's estimate, and that of an
// animation's preview run, frame by frame. The renderer hands the picture out in pieces
// of whole rows to the worker free first, so the picture lasts as long as its pieces
// spread over the workers or as its slowest piece, whichever is longer. Each pixel is
// taken to cost the steps of the preview's dot nearest to it, at the time a step took in
// the preview; but near the set's edge a pixel can take far more steps than any of the
// 4800 dots, so while the preview is held on the screen the workers compute the
// picture's own pieces, those the dots say are slowest first, and time them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/frame_render.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/row_pool.h"

namespace vx::engine {

// Where the estimate's times come from. The work is timed for real (headless too, where
// the program's clock stands still while the workers compute): the steady clock in the
// program, a fake in tests, so that no verdict hangs on the machine's speed.
class WorkTimer {
public:
    virtual ~WorkTimer() = default;
    // Nanoseconds from a fixed start; called from every worker at once.
    virtual std::int64_t now_ns() = 0;
};
// The timer the estimates of the program take: the steady clock, or the one set last
// (nullptr: the steady clock again).
WorkTimer& work_timer();
void use_work_timer(WorkTimer* timer);

// For tests: while held, no probe begins a further piece, so one that has pieces left
// stays busy, whatever the machine's speed, until it is released or ended.
void hold_probe_pieces(bool held);

// A piece of a width * height picture as the renderer cuts it for `workers` workers:
// rows `row` ... `row + rows - 1` of pass `pass` (0 ... 3), in drawing order.
struct PicturePiece {
    int pass = 0;
    int row = 0;
    int rows = 0;
};
std::vector<PicturePiece> picture_pieces(int width, int height, int workers);

// The dots as far as the preview computed them: their steps (what each cost the kernels),
// `columns` to a row, spread evenly over the picture's plane.
struct DotSteps {
    std::span<const std::uint32_t> steps;
    int columns = 0;
    int rows = 0;
};

// Every piece's steps, each pixel taking the steps of the dot nearest to it.
std::vector<double> piece_steps(const DotSteps& dots, int width, int height, std::span<const PicturePiece> pieces);

// The time of a step: the preview's dots took `dots_ms` on `workers` workers, in pieces
// of `rows_per_piece` dot rows handed out in order to the worker free first.
double step_ms(const DotSteps& dots, double dots_ms, int workers, int rows_per_piece);

// What is known of one piece of the picture: what its dots say, and what the probe saw.
struct PieceTime {
    enum class Probed : unsigned char { no, done, stopped };
    double forecast_ms = 0.0;
    Probed probed = Probed::no;
    double ms = 0.0;  // done: what it took; stopped: how long it had run
};

// The picture's time: the pieces handed out in drawing order to the worker free first,
// one probed to its end taking what it took, one stopped while it ran twice what it had
// run (the slow pixels' steps thin out about as the reciprocal of their number, so it
// ends by then with even odds) or its forecast if longer, every other its forecast.
double picture_ms(std::span<const PieceTime> pieces, int workers);

// An animation's frames as Start! computes them ahead, in preview milliseconds (a piece's
// time over its frame's factor): each frame's pieces, in drawing order, to the worker
// free first, a worker going on to the next frame as it runs out of pieces of one, and a
// frame begun only once the frame pictures_ahead (row_handoff.h) before it is done. So
// frames of even work add up, and one held up by a slow piece overlaps the next ones.
class RunSchedule {
public:
    explicit RunSchedule(int workers) : free_(static_cast<std::size_t>(std::max(1, workers)), 0.0) {}
    void add(std::span<const PieceTime> pieces, double factor);
    // A frame of no known pieces that holds every worker for `ms`.
    void add_whole(double ms);
    double ms() const { return end_; }

private:
    double begin_frame() const;
    void end_frame(double end);

    std::vector<double> free_;  // when each worker is free
    std::vector<double> ends_;  // of the last frames, oldest first
    double end_ = 0.0;
};

// What the preview measured: its dots' steps so far and how long the workers took for
// them, on the estimate's timer.
struct PreviewMeasure {
    std::vector<std::uint32_t> steps;
    int columns = 0;
    int rows = 0;
    double dots_ms = 0.0;
    bool whole = false;  // every dot computed; only then is the picture probed
};

// The picture a preview stands for.
struct EstimatedPicture {
    FrameView view;
    int width = 0;
    int height = 0;
    double factor = 1.0;  // the resolution's: the time over it is what the preview stands for
};

// The estimate of Precalc (one preview) or of an animation's preview run (one preview a
// frame, played out as a RunSchedule), with the probe of the last preview's picture.
class Estimate {
public:
    // Its previews and probes run on `pool`: the pool that will compute the pictures.
    explicit Estimate(WorkerPool& pool, WorkTimer& timer = work_timer());
    ~Estimate();
    Estimate(const Estimate&) = delete;
    Estimate& operator=(const Estimate&) = delete;

    WorkerPool& pool() const { return *pool_; }
    WorkTimer& timer() const { return *timer_; }
    // The preview's pieces: a few rows, as the full picture's, since the kernels keep
    // their lanes busy across the row ends, so that a dot costs what a pixel costs.
    static constexpr int dot_rows_per_piece = 4;

    // What a preview of `picture` measured: the last picture's probe is ended first, and
    // after a whole preview the workers compute this picture's pieces, slowest forecast
    // first, timing each, until end_probe.
    void add_preview(const PreviewMeasure& dots, const EstimatedPicture& picture);
    // True while the probe has pieces left to begin or finish.
    bool timing() const;
    // Waits up to `ms` milliseconds on the real clock while the probe has pieces left
    // (not at all while they are held): the hold's time, given to the probe also where the
    // program's clock is virtual and its polls take none.
    void give_time(int ms);
    // Stops the probe at once and adds its picture's time; nothing when none runs.
    void end_probe();
    // The pictures' times so far over their factors, in milliseconds: what the previews
    // stand for, so that this times the resolution's factor is the estimate shown.
    double preview_ms() const { return run_.ms(); }
    // The pieces of the picture last added to the estimate, as it took them.
    std::span<const PieceTime> last_pieces() const { return last_pieces_; }
    int workers() const;

private:
    class Probe;

    WorkerPool* pool_;
    WorkTimer* timer_;
    std::unique_ptr<Probe> probe_;
    std::vector<PieceTime> pieces_;  // of the picture being probed
    double factor_ = 1.0;
    bool pending_ = false;  // pieces_ not yet added
    std::vector<PieceTime> last_pieces_;
    RunSchedule run_;
};

}  // namespace vx::engine
