// What a full-screen picture will take, from the preview's dots and from some of the
// picture's own pixels. The renderer hands the picture out in pieces of whole rows to
// the worker free first, so the picture lasts as long as its pieces spread over the
// workers or as its slowest piece, whichever is longer. The dots tell the work; they
// cannot tell the slowest piece: near the points where orbits neither escape nor settle
// for millions of steps a pixel can take far more steps than any of the 4800 dots. So
// the pieces around the slowest dots are computed as the picture will compute them and
// timed, while the preview is held on the screen.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/kernels.h"

namespace vx::engine {

// The cost of one kernel call over points given row by row (`row_length` to a row) by
// the steps each takes, in steps of every lane at once: `time` the call's length, `work`
// what it would be with every lane busy to its end.
struct CallCost {
    double time = 0.0;
    double work = 0.0;
};
CallCost call_cost(std::span<const std::uint32_t> steps, int row_length, const LaneShape& shape);

// The preview's dots as a sample of the picture: their steps and counts (0: the point
// did not escape), `columns` to a row, the dots spread evenly over the picture's plane
// (dot i of a row at i / columns of its width).
struct DotSample {
    std::span<const std::uint32_t> steps;
    std::span<const std::uint32_t> counts;
    int columns = 0;
    int rows = 0;
};

// A piece of a width * height picture as the screen's job cuts it for `workers`
// workers: rows `row` ... `row + rows - 1` of pass `pass` (0 ... 3, in drawing order),
// whole rows. The pieces come in the order the workers take them.
struct PicturePiece {
    int pass = 0;
    int row = 0;
    int rows = 0;
};
std::vector<PicturePiece> picture_pieces(int width, int height, int workers);

// Every piece's time in steps of every lane (call_cost's time), each pixel taking the
// steps of the dot nearest to it.
std::vector<double> piece_forecasts(const DotSample& dots, int width, int height, std::span<const PicturePiece> pieces,
                                    const LaneShape& shape);

// Every piece, in the order worth computing them to find the slowest: the pixels that
// take far more steps than any dot lie where the set's edge passes between the dots, so
// the pieces by how many dots at the edge (a dot that escaped beside one that did not,
// or the other way round) lie in the dot rows nearest to their pixel rows and the rows
// either side, most first, ties in drawing order.
std::vector<int> probe_order(const DotSample& dots, int height, std::span<const PicturePiece> pieces);

// A piece computed ahead: how long it took, or, when it was stopped before its end, how
// long it had run by then; `began_ms` when it began, from the probe's start.
// `left_to_save` and `left_again`, of a piece stopped: how much longer it may run as its
// kernels tell (StepsLeft in kernels.h: to its slowest pixel's next save, and as long
// again), over what it had run; 1 when they cannot tell (as long again).
struct ProbedPiece {
    int piece = 0;
    double ms = 0.0;
    bool done = false;
    double began_ms = 0.0;
    double left_to_save = 1.0;
    double left_again = 1.0;
};

// What a probe stopped `at_ms` after its start would have told: the pieces begun by then,
// those done (or stopped) by then as they were, the others as stopped at that moment.
std::vector<ProbedPiece> probed_by(std::span<const ProbedPiece> probed, double at_ms);

// What the estimate of a picture knows besides its probed pieces: the dots, the
// picture's size and pieces, how the kernels lay out its formula, the time of a step of
// every lane and the workers.
struct PictureEstimate {
    DotSample dots;
    int width = 0;
    int height = 0;
    std::span<const PicturePiece> pieces;
    LaneShape shape;
    double step_ms = 0.0;
    int workers = 1;
};

// Every piece's forecast in milliseconds, at `step_ms` a step; 0 for the pieces `probed`
// to their end, whose time is known.
std::vector<double> forecast_ms(const PictureEstimate& picture, std::span<const ProbedPiece> probed);

// The pieces' times as the estimate takes them: a piece probed to its end what it took,
// every other its forecast, except that a piece stopped while it ran after it had run
// longer than its forecast (`stopped`) takes at least the time it had run times a
// stretch, left open here.
struct PieceTimes {
    struct Stopped {
        int piece = 0;
        float ran_ms = 0.0F;
        float left = 1.0F;  // one of those of ProbedPiece (StoppedRule)
        // Its time when a stopped piece takes `stretch` times its time so far: the part
        // past it in proportion to what it has left.
        double ms(double stretch) const { return ran_ms * (1.0 + (stretch - 1.0) * left); }
    };
    std::vector<float> ms;
    std::vector<Stopped> stopped;
    int workers = 1;
};
// Which of the kernels' figures a stopped piece runs on by. A picture alone takes its
// one stopped piece at its slowest pixel's next save, even odds. An animation adds up
// the stopped pieces of many frames, and so takes each as long again: a sum of times
// with so heavy a tail is well above the sum of their medians (with the next save the
// animations of the bench came out a fifth lower, at 0.68 to 1.05 of their runs).
enum class StoppedRule { next_save, as_long_again };
PieceTimes piece_times(std::span<const double> forecasts, std::span<const ProbedPiece> probed, int workers,
                       StoppedRule rule);

// The picture's time in milliseconds when the pieces stopped while they ran take
// `stretch` times as long as they had run (Stopped::ms, or their forecast if that is
// longer), and the one of them that had run longest at least `longest_ms`: the pieces
// handed out in order to the worker free first.
double scheduled_ms(const PieceTimes& times, double stretch, double longest_ms = 0.0);

// When the pieces `stopped` will all have ended, with even odds, if each, having run
// e ms with l of it left, runs on past t ms with the odds l e / (t - e + l e) (the slow
// pixels' steps thin out about as the reciprocal of how many there are): for one piece
// alone its Stopped::ms at the usual stretch, for several more, the more of them there
// are; at most `most_ms` (0: no bound).
double longest_stopped_ms(std::span<const PieceTimes::Stopped> stopped, double most_ms);

// The stretch a piece stopped while it ran is taken at when nothing better is known:
// twice its time so far (the slow pixels' steps thin out about as the reciprocal of how
// many there are).
inline constexpr double usual_stretch = 2.0;

// The picture's time in milliseconds: a probed piece takes what it took; one stopped
// before its end runs on to its slowest pixel's next save (Stopped::ms at the usual
// stretch, StoppedRule::next_save), or takes its forecast if that is longer; every other
// piece its forecast at `step_ms` a step.
double picture_ms(const PictureEstimate& picture, std::span<const ProbedPiece> probed);

// What a picture probed for `probe_ms` (the forecasts of all its pieces, the pieces
// `probed`) tells of its pieces that were still running `at_ms` after the start of its
// probe: what each took in the end (a piece still running at the end of the probe the
// usual stretch of its time, or its forecast if that is longer), longest first. None
// when the probe ran no longer or no piece was running then.
std::vector<double> durations_at(std::span<const double> forecasts, std::span<const ProbedPiece> probed,
                                 double probe_ms, double at_ms);

// The frames of an animation's preview run, each probed only for its short hold but the
// last, held longer. A frame's pieces still running when its short probe was stopped take
// what the frame probed longest tells of its own pieces that were still running as early
// in its probe (the frames of a run differ only a little): the one that had run longest
// the longest of their durations_at, the next the next and so on (a few slow pieces and
// many quicker ones in the one frame, so in the others), in proportion to the frames'
// caps (the slowest pixels are those that run on to the cap or near it), but never less
// than the usual stretch of their time so far: which pixels fall by the edge changes from
// frame to frame, so pieces of one frame that ended soon say little of another's that had
// not ended. For the same reason the one of them that had run longest takes at least the
// time by which they would all have ended with even odds (longest_stopped_ms), though no
// longer than a pixel running alone to the cap.
class FrameEstimates {
public:
    // A frame: the forecasts of all its pieces, its probed pieces, how long its probe ran,
    // its workers, the factor its time is divided by, its cap, the time of a pixel
    // running alone to the cap (0: not known) and the order its probe took the pieces in.
    // False when there is no memory for it (nothing is kept then).
    bool add(std::span<const double> forecasts, std::span<const ProbedPiece> probed, double probe_ms, int workers,
             double factor, double cap, double cap_ms, std::span<const int> order = {});
    // The run's time over the factors, the frames computed as Start! computes them: on
    // `ahead_workers` ahead of the drawing, the first pictures_ahead (row_handoff.h) at
    // once, each later one begun when the frame that many before it is done, and taken up
    // by each worker when it runs out of pieces of the one before. With no workers ahead
    // the frames' times added up.
    double total_ms(int ahead_workers = 0) const;
    // The pieces worth probing on while the last frame is held (its hold gives them the
    // time the short ones did not): of every frame, those its probe left running past
    // their forecast, computed again from their start, longest run first, then the others
    // it did not finish, taken in turn from its order and by forecast, longest first; the
    // first of every frame, then the second of every frame and so on. Of at most `frames`
    // frames, spread over the run. Each is a frame (in the order added) and a piece.
    std::vector<std::pair<std::size_t, int>> to_probe_again(std::size_t frames) const;
    // What such a probe, run for `probe_ms`, found of the pieces of frame `frame`: a piece
    // done takes what it took; one still running when the probe ended takes what it ran
    // if that is longer than it took before, and one stopped within its forecast with
    // every pixel in the lanes takes its time to its slowest pixel's next save if that is
    // shorter than the forecast. The frame counts as probed that long.
    void probed_again(std::size_t frame, std::span<const ProbedPiece> again, double probe_ms);
    std::size_t size() const { return frames_.size(); }
    bool empty() const { return frames_.empty(); }
    void clear() { *this = FrameEstimates{}; }

private:
    struct Frame {
        PieceTimes times;
        double probe_ms = 0.0;
        double factor = 1.0;
        double cap = 0.0;
        double cap_ms = 0.0;
        std::vector<int> unfinished;  // the pieces its probe did not finish but `stopped`, in its order
    };
    std::vector<Frame> frames_;
    // The frame probed longest.
    std::vector<double> forecasts_;
    std::vector<ProbedPiece> probed_;
    double probe_ms_ = -1.0;
    double cap_ = 0.0;
};

}  // namespace vx::engine
