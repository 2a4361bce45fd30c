#include "engine/render_estimate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <new>
#include <numeric>

#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/row_handoff.h"

namespace vx::engine {

namespace {

// Free times of a set of lanes (or workers): each new task goes to the one free first.
class Schedule {
public:
    explicit Schedule(int n) : free_(static_cast<std::size_t>(std::max(1, n)), 0.0) {}
    // The task's end; it begins no sooner than `from`.
    double add(double length, double from = 0.0) {
        auto first = std::min_element(free_.begin(), free_.end());
        *first = std::max(*first, from) + length;
        return *first;
    }
    double end() const { return *std::max_element(free_.begin(), free_.end()); }

private:
    std::vector<double> free_;
};

int pass_rows(int pass, int height) { return (height - 1 - pass_origins[pass].row) / 2 + 1; }

// The dot (of `count`) nearest to pixel `at` of `last + 1`.
int nearest(int at, int last, int count) {
    return std::clamp(static_cast<int>(std::lround(static_cast<double>(at) * count / last)), 0, count - 1);
}

bool usable(const DotSample& dots, int width, int height) {
    return dots.columns > 0 && dots.rows > 0 && width >= 2 && height >= 2 &&
           dots.steps.size() >= static_cast<std::size_t>(dots.columns) * static_cast<std::size_t>(dots.rows);
}

}  // namespace

CallCost call_cost(std::span<const std::uint32_t> steps, int row_length, const LaneShape& shape) {
    CallCost cost;
    const int lanes = std::max(1, shape.lanes);
    const double block = std::max(1, shape.block);
    // Points past the first stage go on in the lanes; before it, every chunk runs until
    // its slowest point leaves it or the first stage ends.
    const double first = shape.first_steps > 0 ? shape.first_steps + 1.0 : 0.0;
    double chunks = 0.0;
    double lane_steps = 0.0;
    Schedule lane(lanes);
    const std::size_t n = steps.size();
    const std::size_t row = static_cast<std::size_t>(std::max(1, row_length));
    const std::size_t chunk = static_cast<std::size_t>(std::max(1, shape.chunk));
    for (std::size_t at = 0; at < n; at += row) {
        const std::size_t end = std::min(n, at + row);
        for (std::size_t c = at; c < end; c += chunk) {
            double slowest = 0.0;
            for (std::size_t i = c; i < std::min(end, c + chunk); ++i) {
                const double k = steps[i];
                slowest = std::max(slowest, k);
                if (k > first) {
                    // A lane sees its point end only between blocks.
                    const double held = std::ceil((k - first) / block) * block;
                    lane.add(held);
                    lane_steps += held;
                }
            }
            if (first > 0.0) chunks += std::min(first, slowest);
        }
    }
    const double stage_one = chunks * shape.chunk_weight;
    cost.time = stage_one + lane.end();
    cost.work = stage_one + lane_steps / lanes;
    return cost;
}

std::vector<PicturePiece> picture_pieces(int width, int height, int workers) {
    std::vector<PicturePiece> pieces;
    if (width < 2 || height < 2) return pieces;
    int rows = 0;
    for (int p = 0; p < 4; ++p) rows += pass_rows(p, height);
    const int per_piece = chosen_rows_per_piece(rows, workers);
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < pass_rows(p, height); r += per_piece)
            pieces.push_back({p, r, std::min(per_piece, pass_rows(p, height) - r)});
    return pieces;
}

std::vector<double> piece_forecasts(const DotSample& dots, int width, int height, std::span<const PicturePiece> pieces,
                                    const LaneShape& shape) {
    std::vector<double> forecasts(pieces.size(), 0.0);
    if (!usable(dots, width, height)) return forecasts;
    std::vector<std::uint32_t> steps;
    std::vector<int> dot_column;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const PicturePiece& piece = pieces[k];
        const PassOrigin first = pass_origins[piece.pass];
        dot_column.clear();
        for (int x = first.column; x < width; x += 2) dot_column.push_back(nearest(x, width - 1, dots.columns));
        steps.clear();
        for (int r = piece.row; r < piece.row + piece.rows; ++r) {
            const std::size_t line =
                static_cast<std::size_t>(nearest(first.row + 2 * r, height - 1, dots.rows)) * static_cast<std::size_t>(dots.columns);
            for (int i : dot_column) steps.push_back(dots.steps[line + static_cast<std::size_t>(i)]);
        }
        forecasts[k] = call_cost(steps, static_cast<int>(dot_column.size()), shape).time;
    }
    return forecasts;
}

std::vector<int> probe_order(const DotSample& dots, int height, std::span<const PicturePiece> pieces) {
    std::vector<int> order(pieces.size());
    std::iota(order.begin(), order.end(), 0);
    if (!usable(dots, 2, height) || dots.counts.size() < dots.steps.size()) return order;
    const auto escaped = [&](int i, int j) {
        return dots.counts[static_cast<std::size_t>(j) * static_cast<std::size_t>(dots.columns) + static_cast<std::size_t>(i)] != 0;
    };
    // The dots at the edge in every dot row.
    std::vector<int> edge(static_cast<std::size_t>(dots.rows), 0);
    for (int j = 0; j < dots.rows; ++j)
        for (int i = 0; i < dots.columns; ++i) {
            bool differs = false;
            for (int v = std::max(0, j - 1); v <= std::min(dots.rows - 1, j + 1); ++v)
                for (int u = std::max(0, i - 1); u <= std::min(dots.columns - 1, i + 1); ++u)
                    differs = differs || escaped(u, v) != escaped(i, j);
            edge[static_cast<std::size_t>(j)] += differs;
        }
    std::vector<int> score(pieces.size(), 0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const PicturePiece& piece = pieces[k];
        const int top = nearest(pass_origins[piece.pass].row + 2 * piece.row, height - 1, dots.rows);
        const int bottom = nearest(pass_origins[piece.pass].row + 2 * (piece.row + piece.rows - 1), height - 1, dots.rows);
        for (int j = std::max(0, top - 1); j <= std::min(dots.rows - 1, bottom + 1); ++j)
            score[k] += edge[static_cast<std::size_t>(j)];
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a)] > score[static_cast<std::size_t>(b)];
    });
    return order;
}

std::vector<ProbedPiece> probed_by(std::span<const ProbedPiece> probed, double at_ms) {
    std::vector<ProbedPiece> by;
    for (const ProbedPiece& p : probed) {
        if (p.began_ms >= at_ms) continue;
        const double ran = at_ms - p.began_ms;
        by.push_back(p.ms <= ran ? p : ProbedPiece{p.piece, ran, false, p.began_ms});
    }
    return by;
}

std::vector<double> forecast_ms(const PictureEstimate& picture, std::span<const ProbedPiece> probed) {
    const std::size_t n = picture.pieces.size();
    std::vector<char> known(n, 0);
    for (const ProbedPiece& p : probed)
        if (p.done && p.piece >= 0 && static_cast<std::size_t>(p.piece) < n) known[static_cast<std::size_t>(p.piece)] = 1;
    // The dots are played out only for the pieces not probed to their end.
    std::vector<PicturePiece> unknown;
    for (std::size_t k = 0; k < n; ++k)
        if (known[k] == 0) unknown.push_back(picture.pieces[k]);
    const std::vector<double> forecasts = piece_forecasts(picture.dots, picture.width, picture.height, unknown, picture.shape);
    std::vector<double> ms(n, 0.0);
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (known[k] == 0) ms[k] = forecasts[next++] * picture.step_ms;
    return ms;
}

PieceTimes piece_times(std::span<const double> forecasts, std::span<const ProbedPiece> probed, int workers,
                       StoppedRule rule) {
    PieceTimes times;
    times.workers = std::max(1, workers);
    times.ms.assign(forecasts.begin(), forecasts.end());
    const std::size_t n = forecasts.size();
    std::vector<char> known(n, 0);
    for (const ProbedPiece& p : probed) {
        if (p.piece < 0 || static_cast<std::size_t>(p.piece) >= n) continue;
        const std::size_t k = static_cast<std::size_t>(p.piece);
        if (p.done) {
            times.ms[k] = static_cast<float>(p.ms);
            known[k] = 1;
        }
    }
    // A piece stopped within its forecast has shown no pixel slower than its dots: it
    // keeps the forecast.
    for (const ProbedPiece& p : probed) {
        if (p.done || p.piece < 0 || static_cast<std::size_t>(p.piece) >= n) continue;
        const std::size_t k = static_cast<std::size_t>(p.piece);
        if (known[k] != 0 || !(p.ms > forecasts[k])) continue;
        const double left = rule == StoppedRule::next_save ? p.left_to_save : p.left_again;
        times.stopped.push_back({p.piece, static_cast<float>(p.ms), static_cast<float>(std::clamp(left, 0.0, 1.0))});
    }
    return times;
}

namespace {

std::vector<PieceTimes::Stopped> longest_run_first(std::vector<PieceTimes::Stopped> stopped) {
    std::stable_sort(stopped.begin(), stopped.end(),
                     [](const PieceTimes::Stopped& a, const PieceTimes::Stopped& b) { return a.ran_ms > b.ran_ms; });
    return stopped;
}

// Every piece's time, the stopped ones stretched (Stopped::ms), or, longest run first,
// the `durations` in turn times `caps` if that is longer; the one that ran longest at
// least `longest_ms`.
std::vector<double> stretched_ms(const PieceTimes& times, double stretch, double longest_ms,
                                 std::span<const double> durations = {}, double caps = 1.0) {
    std::vector<double> ms(times.ms.begin(), times.ms.end());
    const std::vector<PieceTimes::Stopped> stopped = longest_run_first(times.stopped);
    for (std::size_t j = 0; j < stopped.size(); ++j) {
        double& t = ms[static_cast<std::size_t>(stopped[j].piece)];
        t = std::max(t, stopped[j].ms(stretch));
        if (j < durations.size()) t = std::max(t, durations[j] * caps);
        if (j == 0) t = std::max(t, longest_ms);
    }
    return ms;
}

}  // namespace

double scheduled_ms(const PieceTimes& times, double stretch, double longest_ms) {
    Schedule schedule(times.workers);
    for (double t : stretched_ms(times, stretch, longest_ms)) schedule.add(t);
    return schedule.end();
}

double longest_stopped_ms(std::span<const PieceTimes::Stopped> stopped, double most_ms) {
    double longest = 0.0;
    double sum = 0.0;
    for (const PieceTimes::Stopped& s : stopped) {
        longest = std::max(longest, static_cast<double>(s.ran_ms));
        sum += s.ran_ms;
    }
    if (!(longest > 0.0)) return 0.0;
    // The odds that all have ended by t: the product of 1 - l e / (t - e + l e), from 0
    // at the longest time so far up to at least one half at twice their sum.
    const auto ended = [&](double t) {
        double odds = 1.0;
        for (const PieceTimes::Stopped& s : stopped) {
            const double left = s.left * s.ran_ms;
            odds *= t <= s.ran_ms ? 0.0 : 1.0 - left / (t - s.ran_ms + left);
        }
        return odds;
    };
    double low = longest;
    double high = 2 * sum;
    for (int i = 0; i < 60 && high - low > 1e-9 * high; ++i) {
        const double mid = (low + high) / 2;
        (ended(mid) < 0.5 ? low : high) = mid;
    }
    return most_ms > 0.0 ? std::min(high, most_ms) : high;
}

double picture_ms(const PictureEstimate& picture, std::span<const ProbedPiece> probed) {
    const PieceTimes times = piece_times(forecast_ms(picture, probed), probed, picture.workers, StoppedRule::next_save);
    return scheduled_ms(times, usual_stretch);
}

std::vector<double> durations_at(std::span<const double> forecasts, std::span<const ProbedPiece> probed,
                                 double probe_ms, double at_ms) {
    std::vector<double> durations;
    if (!(at_ms < probe_ms)) return durations;
    const std::vector<double> whole =
        stretched_ms(piece_times(forecasts, probed, 1, StoppedRule::as_long_again), usual_stretch, 0.0);
    for (const ProbedPiece& p : probed_by(probed, at_ms)) {
        if (p.done || p.piece < 0 || static_cast<std::size_t>(p.piece) >= whole.size()) continue;
        durations.push_back(whole[static_cast<std::size_t>(p.piece)]);
    }
    std::sort(durations.begin(), durations.end(), std::greater<>());
    return durations;
}

bool FrameEstimates::add(std::span<const double> forecasts, std::span<const ProbedPiece> probed, double probe_ms,
                         int workers, double factor, double cap, double cap_ms, std::span<const int> order) {
    try {
        Frame frame{piece_times(forecasts, probed, workers, StoppedRule::as_long_again), probe_ms,
                    factor > 0.0 ? factor : 1.0, cap, cap_ms, {}};
        // The pieces neither done nor stopped past their forecast, in the probe's order.
        std::vector<char> known(forecasts.size(), 0);
        for (const ProbedPiece& p : probed)
            if (p.done && p.piece >= 0 && static_cast<std::size_t>(p.piece) < known.size())
                known[static_cast<std::size_t>(p.piece)] = 1;
        for (const PieceTimes::Stopped& st : frame.times.stopped) known[static_cast<std::size_t>(st.piece)] = 1;
        for (int k : order)
            if (k >= 0 && static_cast<std::size_t>(k) < known.size() && known[static_cast<std::size_t>(k)] == 0)
                frame.unfinished.push_back(k);
        if (probe_ms > probe_ms_) {
            std::vector<double> longest_forecasts(forecasts.begin(), forecasts.end());
            std::vector<ProbedPiece> longest_probed(probed.begin(), probed.end());
            frames_.push_back(std::move(frame));
            forecasts_ = std::move(longest_forecasts);
            probed_ = std::move(longest_probed);
            probe_ms_ = probe_ms;
            cap_ = cap;
        } else {
            frames_.push_back(std::move(frame));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

double FrameEstimates::total_ms(int ahead_workers) const {
    // One set of durations for every probe of the same length, to the millisecond.
    std::map<long, std::vector<double>> durations;
    const std::vector<double> none;
    double total = 0.0;
    Schedule ahead(ahead_workers);
    std::vector<double> ends;  // of the frames, when they are computed ahead
    for (const Frame& frame : frames_) {
        const std::vector<double>* taken = &none;
        double caps = 1.0;
        double longest = 0.0;
        if (!frame.times.stopped.empty() && frame.probe_ms < probe_ms_) {
            longest = longest_stopped_ms(frame.times.stopped, frame.cap_ms);
            const long at = std::lround(frame.probe_ms);
            auto found = durations.find(at);
            if (found == durations.end())
                found = durations.emplace(at, durations_at(forecasts_, probed_, probe_ms_, static_cast<double>(at))).first;
            taken = &found->second;
            if (cap_ > 0.0 && frame.cap > 0.0) caps = frame.cap / cap_;
        }
        const std::vector<double> ms = stretched_ms(frame.times, usual_stretch, longest, *taken, caps);
        if (ahead_workers <= 0) {
            Schedule schedule(frame.times.workers);
            for (double t : ms) schedule.add(t);
            total += schedule.end() / frame.factor;
            continue;
        }
        // The first frames from the start, as many as are computed ahead; every later one
        // from the end of the frame that many before it.
        const std::size_t k = ends.size();
        constexpr std::size_t at_once = pictures_ahead;
        const double from = k < at_once ? 0.0 : ends[k - at_once];
        double end = from;
        for (double t : ms) end = std::max(end, ahead.add(t / frame.factor, from));
        ends.push_back(end);
        total = std::max(total, end);
    }
    return total;
}

std::vector<std::pair<std::size_t, int>> FrameEstimates::to_probe_again(std::size_t frames) const {
    const std::size_t n = frames_.size();
    const std::size_t taken = std::min(n, frames);
    // Every frame's pieces to probe: its stopped ones, longest run first, then the others
    // it had not finished.
    std::vector<std::pair<std::size_t, std::vector<int>>> by_frame;
    for (std::size_t i = 0; i < taken; ++i) {
        const std::size_t f = i * n / taken;
        const Frame& frame = frames_[f];
        std::vector<int> pieces;
        for (const PieceTimes::Stopped& st : longest_run_first(frame.times.stopped)) pieces.push_back(st.piece);
        // Then the unfinished ones, taken in turn from two orders: the probe's (the edge
        // first, for pieces slower than their dots say) and by forecast, longest first (a
        // dot by the edge can make the frame wait on a piece whose own pixels are quick).
        std::vector<int> longest = frame.unfinished;
        std::stable_sort(longest.begin(), longest.end(), [&](int a, int b) {
            return frame.times.ms[static_cast<std::size_t>(a)] > frame.times.ms[static_cast<std::size_t>(b)];
        });
        std::vector<char> listed(frame.times.ms.size(), 0);
        for (std::size_t j = 0; j < longest.size(); ++j)
            for (int k : {longest[j], frame.unfinished[j]})
                if (listed[static_cast<std::size_t>(k)] == 0) {
                    listed[static_cast<std::size_t>(k)] = 1;
                    pieces.push_back(k);
                }
        by_frame.emplace_back(f, std::move(pieces));
    }
    std::vector<std::pair<std::size_t, int>> pieces;
    for (std::size_t rank = 0;; ++rank) {
        bool any = false;
        for (const auto& [f, list] : by_frame) {
            if (rank >= list.size()) continue;
            pieces.emplace_back(f, list[rank]);
            any = true;
        }
        if (!any) break;
    }
    return pieces;
}

void FrameEstimates::probed_again(std::size_t frame, std::span<const ProbedPiece> again, double probe_ms) {
    if (frame >= frames_.size()) return;
    Frame& f = frames_[frame];
    PieceTimes& times = f.times;
    for (const ProbedPiece& p : again) {
        if (p.piece < 0 || static_cast<std::size_t>(p.piece) >= times.ms.size()) continue;
        float& ms = times.ms[static_cast<std::size_t>(p.piece)];
        const auto found = std::find_if(times.stopped.begin(), times.stopped.end(),
                                        [&](const PieceTimes::Stopped& s) { return s.piece == p.piece; });
        const float left = static_cast<float>(std::clamp(p.left_again, 0.0, 1.0));
        if (p.done) {
            ms = static_cast<float>(p.ms);
            if (found != times.stopped.end()) times.stopped.erase(found);
        } else if (found != times.stopped.end()) {
            if (p.ms > found->ran_ms) *found = {p.piece, static_cast<float>(p.ms), left};
        } else if (p.ms > ms) {
            // Unfinished before, and now running past its forecast.
            times.stopped.push_back({p.piece, static_cast<float>(p.ms), left});
        } else if (p.left_to_save < 1.0) {
            // Stopped within its forecast with every pixel in the lanes: the dot that made
            // the forecast fell nearer the edge than the piece's own pixels. It ends, as
            // the kernels tell, by its slowest pixel's next save, if that comes first.
            ms = std::min(ms, static_cast<float>(p.ms * (1.0 + std::max(0.0, p.left_to_save))));
        }
    }
    f.probe_ms = std::max(f.probe_ms, probe_ms);
}

}  // namespace vx::engine
