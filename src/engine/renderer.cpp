#include "engine/renderer.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/frame_render.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "engine/passes.h"
#include "engine/picture_view.h"
#include "engine/picture_wait.h"
#include "engine/program_state.h"
#include "engine/row_handoff.h"
#include "engine/row_pool.h"
#include "engine/save_picture.h"
#include "engine/stored_picture.h"
#include "engine/view.h"
#include "host/clock.h"
#include "host/mouse.h"
#include "host/speaker.h"
#include "kit/kit.h"

namespace vx::engine {

using namespace vx::kit;
using namespace vx::host;

namespace {

PixelPath pixel_path = PixelPath::fast;

// One pass as the one-pixel walk runs it: the row check before every row, the rows top
// to bottom, Q1 stepped by addition. `draw_row` draws the row at YCORD (or returns
// false when Escape came while it was computed) and leaves XCORD and P1 at its start.
template <class DrawRow>
void walk_pass(const PassPlan& pass, DrawRow draw_row) {
    XCORD = pass.first_column;
    YCORD = pass.first_row;
    P1 = pass.start_p1;
    Q1 = pass.start_q1;
    const double dy = row_step(RANGEY, MAXY);
    while (row_check(YCORD <= MAXY)) {
        if (!draw_row()) break;
        YCORD = YCORD + 2;
        Q1 = Q1 + dy;
    }
}

// The pixels of a row left to right through SETPOINT, P1 stepped by addition; `count`
// leaves K for the pixel at XCORD.
template <class Count>
void set_row(const PassPlan& pass, Count count) {
    const double dx = column_step(RANGEX, MAXX);
    for (; XCORD <= MAXX; XCORD = XCORD + 2, P1 = P1 + dx) {
        count();
        SETPOINT();
    }
    XCORD = pass.first_column;
    P1 = pass.start_p1;
}

void run_reference_pass(const PassPlan& pass, int fractaltype) {
    walk_pass(pass, [&] {
        set_row(pass, [&] { calc_at(fractaltype, P1, Q1); });
        return true;
    });
}

// Pictures computed ahead of their START_FRACTAL (an animation's next frames while the
// last ones are drawn and written), each on a job of its own, taken up in order while the
// view and the screen are still theirs. The workers go from one to the next as they run
// out of pieces.
struct PreparedPicture {
    FrameView view;
    int maxx = 0;
    int maxy = 0;
    PictureJob* job = nullptr;
};
std::vector<PreparedPicture> prepared;  // at most pictures_ahead, the next first
int next_ahead_job = 0;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_view(const FrameView& a, const FrameView& b) {
    return a.fractaltype == b.fractaltype && same_bits(a.p, b.p) && same_bits(a.q, b.q) &&
           same_bits(a.rangex, b.rangex) && same_bits(a.rangey, b.rangey) && same_bits(a.iter, b.iter) &&
           same_bits(a.g, b.g);
}

// The next picture computed ahead is this one (the pixel sound draws its own).
bool prepared_for(const FrameView& view, int maxx, int maxy) {
    return !prepared.empty() && MUSIC != 1 && same_view(prepared.front().view, view) && prepared.front().maxx == maxx &&
           prepared.front().maxy == maxy;
}

// How long at most the cleared screen is held back from the window for a picture computed
// ahead: long enough for a frame of a quick animation to appear whole, short enough that a
// slow one shows its frame label while it is awaited.
constexpr std::int64_t cleared_screen_held_us = 250000;

// Holds the window's refreshes back (above) from its making until release() or its end,
// so that a picture left by an exception (the program's end at an input poll) does not
// leave the window held.
class ClearedScreenHeld {
public:
    explicit ClearedScreenHeld(bool hold) {
        if (hold) hold_presents(cleared_screen_held_us);
    }
    ~ClearedScreenHeld() { release(); }
    ClearedScreenHeld(const ClearedScreenHeld&) = delete;
    ClearedScreenHeld& operator=(const ClearedScreenHeld&) = delete;
    void release() { release_presents(); }
};

// The rows of one pass as the walk takes them; the workers have computed them (or are
// at it). With the pixel sound on, the pixels are drawn here through SETPOINT in the
// walk's order; else the colour bytes are in the job's own buffer, copied to the screen
// row by row as the walk takes them when `shown` (for a picture computed ahead and
// waited for whole, once the walk is over), and only the walk's values move on. The
// workers never write into the screen itself, which the window reads at every poll. The
// rows walked, counted from the pass's first.
int run_pass(PictureJob& job, int p, bool sound, bool shown) {
    const PassPlan& pass = job.pass(p);
    const int first = job.first_row_of(p);
    int row = first;
    walk_pass(pass, [&] {
        // The workers begin with the first row the row check lets through; after an
        // Escape a further key goes on with this pass and the later ones.
        if (!job.running() && !job.row_done(row)) job.start(p);
        if (!await_row(job, row)) return false;
        if (sound) {
            const std::uint32_t* counts = job.row_counts(row);
            std::size_t i = 0;
            set_row(pass, [&] { K = counts[i++]; });
        } else {
            if (shown) job.show_row(row);
            K = job.last_count(row);
            COLOR = colour_byte(static_cast<std::uint32_t>(K));
            mark_drawn();
        }
        ++row;
        return true;
    });
    // Escape: the rows still being computed are abandoned.
    if (BOKSTAV == 27) job.stop();
    return row - first;
}

// A picture computed ahead, on the screen as far as the walk went: the whole of it in
// one copy, or the rows walked when a key cut the walk short.
void copy_walked_rows(const PictureJob& job, const std::vector<int>& walked) {
    bool all = true;
    for (int p = 0; p < job.passes(); ++p)
        all = all && walked[static_cast<std::size_t>(p)] == job.first_row_of(p + 1) - job.first_row_of(p);
    if (all && job.show_picture()) return;
    for (int p = 0; p < job.passes(); ++p)
        for (int r = 0; r < walked[static_cast<std::size_t>(p)]; ++r) job.show_row(job.first_row_of(p) + r);
}

void copy_done_rows(PictureJob& job) {
    job.finish();
    for (int row = 0; row < job.rows(); ++row)
        if (job.row_done(row)) job.show_row(row);
}

void compute_passes() {
    const int fractaltype = fractal_type();
    const auto passes = plan_passes(P, Q, RANGEX, RANGEY, MAXX, MAXY);
    if (pixel_path == PixelPath::reference) {
        for (const PassPlan& pass : passes) run_reference_pass(pass, fractaltype);
        return;
    }
    const FrameView view{fractaltype, P, Q, RANGEX, RANGEY, ITER, G};
    const bool sound = MUSIC == 1;
    const bool adopt = prepared_for(view, MAXX, MAXY);
    PictureJob* job = &screen_job();
    bool shown_as_walked = true;
    if (adopt) {
        job = prepared.front().job;
        prepared.erase(prepared.begin());
        // The whole picture is waited for before it is drawn, so that its job is off the
        // pool at once and the next picture can follow the one being computed: as long as
        // the window is held on the frame before. A picture still coming after that (or
        // when a key came) goes on the screen row by row as the walk takes its rows.
        if (await_whole_job(*job, presents_held_until())) {
            job->finish();
            shown_as_walked = false;
        }
    } else {
        drop_prepared_picture();
        job->stop();
        PictureOutput output;
        if (sound) {
            output.kind = PictureOutput::Kind::counts;
        } else {
            output.width = screen_width();
            output.height = screen_height();
        }
        if (!job->begin(shared_worker_pool(), formula_of(view), passes, output)) {
            static bool told = false;
            if (!told)
                std::fprintf(stderr, "vorbelix: not enough memory for the fast renderer; drawing pixel by pixel\n");
            told = true;
            for (const PassPlan& pass : passes) run_reference_pass(pass, fractaltype);
            return;
        }
    }
    std::vector<int> walked;
    for (int p = 0; p < job->passes(); ++p) walked.push_back(run_pass(*job, p, sound, shown_as_walked));
    if (!sound && !shown_as_walked) copy_walked_rows(*job, walked);
    // A picture of the screen's own stopped by Escape holds every row finished by then,
    // walked or not, as when the workers drew into the screen.
    if (!sound && !adopt) copy_done_rows(*job);
    job->finish();
    mark_drawn();
}

void load_picture_palette() {
    if (SWITCHSCR != 1) {
        for (int n = 1; n <= 10; ++n) {
            if (PALETTE.compare(FILENAMES[n - 1].text, 13) == 0) {
                PALSET(palette_number(n), 0, 255);
                PALE = palette_number(n);
            }
        }
    } else {
        PALSET(TEMPPAL, 0, 255);
        PALE = TEMPPAL;
    }
}

// The mode named by RESO (compared over 8 characters); none when nothing matches.
void set_resolution_mode() {
    if (RESO.compare(B_TEXT1, 8) == 0) RES320();
    if (RESO.compare(B_TEXT2, 8) == 0) RES640();
    if (RESO.compare(B_TEXT3, 8) == 0) RES800();
    if (RESO.compare(B_TEXT4, 8) == 0) RES1024();
}

void draw_frame_label() {
    std::snprintf(FRAMESSTRING.text, sizeof FRAMESSTRING.text, "%u", static_cast<unsigned>(STEP));
    DRWSTRING(SET, 1, 0, "Frame:", 0, MAXY - 15);
    DRWSTRING(SET, 1, 0, FRAMESSTRING.c_str(), 60, MAXY - 15);
}

}  // namespace

std::pair<int, int> resolution_screen_size() {
    if (RESO.compare(B_TEXT1, 8) == 0) return {320, 200};
    if (RESO.compare(B_TEXT2, 8) == 0) return {640, 480};
    if (RESO.compare(B_TEXT3, 8) == 0) return {800, 600};
    if (RESO.compare(B_TEXT4, 8) == 0) return {1024, 768};
    return {screen_width(), screen_height()};
}

void use_pixel_path(PixelPath path) { pixel_path = path; }
PixelPath pixel_path_in_use() { return pixel_path; }

void prepare_next_picture(WorkerPool* pool) {
    if (pixel_path != PixelPath::fast || MUSIC == 1) return;
    const auto [width, height] = resolution_screen_size();
    if (width < 2 || height < 2) return;
    const FrameView view = view_of_image_params();
    for (const PreparedPicture& p : prepared)
        if (same_view(p.view, view) && p.maxx == width - 1 && p.maxy == height - 1) return;  // on its way
    if (prepared.size() == static_cast<std::size_t>(pictures_ahead)) return;
    const auto passes = plan_passes(view.p, view.q, view.rangex, view.rangey, width - 1, height - 1);
    PictureOutput output;
    output.width = width;
    output.height = height;
    PictureJob& job = ahead_job(next_ahead_job);
    WorkerPool& workers = pool != nullptr ? *pool : shared_worker_pool();
    // A pool smaller than the shared one leaves a core to the drawing thread, which then
    // computes while it waits for the picture.
    job.owner_helps(workers.threads() < shared_worker_pool().threads());
    if (!job.begin(workers, formula_of(view), passes, output)) return;
    ++next_ahead_job;
    prepared.push_back({view, width - 1, height - 1, &job});
    job.start();
}

void drop_prepared_picture() {
    for (const PreparedPicture& p : prepared) p.job->stop();
    prepared.clear();
}

void START_FRACTAL() {
    bool ahead = false;
    if (SWITCHSCR == 0) {
        derive_view();
        XCORD = 0;
        YCORD = 0;
        const auto [width, height] = resolution_screen_size();
        ahead = prepared_for(view_of_image_params(), width - 1, height - 1);
    }
    // An animation's frames come faster than the window's refresh: one computed ahead goes
    // on the screen whole, and the window shows the frame before it till then rather than
    // the cleared screen.
    ClearedScreenHeld held(ahead);
    MOUSEEXIT();
    set_resolution_mode();
    load_picture_palette();
    MOUSEENTER();
    if (SWITCHSCR != 1) MOUSECURSORSET(BIGMOUSECURSOR);
    MOUSEHIDE();
    if (SWITCHSCR == 1) {
        BOKSTAV = 27;
        show_stored_picture();
    }
    if (SAVE != 1 && SHOWANIM == 1) draw_frame_label();
    if (SWITCHSCR != 1) {
        compute_passes();
        held.release();
        ftime(&W);
        stored_picture.view = view_record_of_image_params();
    }
    nosound();
    const int pointcol = GETPOINT(MAXX, MAXY);
    DRWPOINT(SET, pointcol, MAXX, MAXY - 1);
    if (SAVE == 1) {
        SAVEPIC();
        BOKSTAV = ' ';
    }
    MOUSESHOW();
    wait_on_picture();
    store_picture();
}

}  // namespace vx::engine
