/*
 * Runs the command line as one picture or as an animation, and turns a Problem into a message and
 * an exit status. run parses the options and installs the stop signals, then render_one or
 * render_animation checks sizes, names, folders and the palette before any pixel is computed,
 * since rendering can take long. Both render through Renderer, which ties the shared stop flag,
 * the thread count and the progress line to render_picture; picture_file then builds the bytes and
 * write_whole_file stores them.
 */
#include "render/render_program.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <set>
#include <string>

#include "engine/animation_values.h"
#include "engine/row_pool.h"
#include "host/signals.h"
#include "host/terminal.h"
#include "render/animation_file.h"
#include "render/command_line.h"
#include "render/deep_view.h"
#include "render/files.h"
#include "render/frames.h"
#include "render/location.h"
#include "render/output.h"
#include "render/palette_file.h"
#include "render/picture.h"
#include "render/progress.h"

namespace vx::render {

namespace fs = std::filesystem;

namespace {

// The defaults serve when neither --size nor a picture that was read gives a size.
struct Size {
    int width = 1024;
    int height = 768;
};

int say(const Problem& problem) {
    std::fprintf(stderr, "vorbelix-render: %s\n", problem.message.c_str());
    return problem.status;
}

Problem parse_size(const std::string& text, Size& size) {
    const auto problem = bad_input("--size " + shown(text) + " must be WIDTHxHEIGHT, each 2 to 16384");
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos) return problem;
    const auto side = [](std::string_view digits, int& value) {
        // 16384 has five digits; the cap keeps the value far from overflow before the range is
        // checked.
        if (digits.empty() || digits.size() > 5) return false;
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return value >= smallest_side && value <= largest_side;
    };
    Size read;
    // Splits at the first x, so in "800x600x2" the height text is "600x2" and its x is refused.
    // The caller's size changes only when both sides pass.
    if (!side(std::string_view(text).substr(0, cross), read.width) ||
        !side(std::string_view(text).substr(cross + 1), read.height))
        return problem;
    size = read;
    return {};
}

Problem view_option(const std::optional<std::string>& text, const char* key, Number& number) {
    // An option that was not given leaves the number as it was, and so does one that cannot be
    // parsed.
    if (!text) return {};
    std::string why;
    const auto parsed = read_view_number(key, *text, why);
    const std::string option = std::string("--") + key + " " + shown(number_for_message(*text)) + " ";
    if (!parsed) return bad_input(option + why);
    number = *parsed;
    return {};
}

Problem formula_option(const std::optional<std::string>& text, int& formula) {
    if (!text) return {};
    const int found = formula_by_name(*text);
    if (found == 0)
        return bad_input("--formula " + shown(*text) +
                         " is none of \"Mandelbrot\", \"Mandelbrot zX\", \"Mandelbrot z4\", \"Mandelbrot fun\", "
                         "\"Mandelbrot cos\" or 1 to 5");
    formula = found;
    return {};
}

// The options beside --from or --location replace what those gave.
Problem apply_view_options(const Options& options, View& view) {
    if (Problem problem = formula_option(options.formula, view.formula)) return problem;
    const std::pair<const char*, const std::optional<std::string>*> numbers[] = {
        {"p", &options.p}, {"q", &options.q}, {"zoom", &options.zoom}, {"iter", &options.iter}, {"x", &options.x}};
    // Runs parallel to the list above: the loop pairs the two by index, so a new number must go
    // into both at the same place, and into the loop's bound.
    Number* into[] = {&view.p, &view.q, &view.zoom, &view.iter, &view.x};
    for (int i = 0; i < 5; ++i)
        if (Problem problem = view_option(*numbers[i].second, numbers[i].first, *into[i])) return problem;
    // The option can only switch square pixels on; without it, a view that already has them keeps
    // them.
    if (options.square) view.square = true;
    return {};
}

// The palette's colours; the shipped palettes stand in when the current folder has none.
Problem resolve_palette(PaletteChoice& choice, kit::PaletteData& colours) {
    // Colours already at hand, such as those read from a picture, win over the path, and no file
    // is opened.
    if (choice.colours) {
        colours = *choice.colours;
        return {};
    }
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as absent here.
    if (choice.path == default_palette && !fs::exists(choice.path, ec)) {
        const std::string shipped = std::string(VORBELIX_DATA_DIR) + "/" + default_palette;
        // Changes the caller's choice too, so a location written afterwards carries the shipped
        // path. If that file is absent as well, the old path stays and reading it reports the
        // problem.
        if (fs::exists(shipped, ec)) choice.path = shipped;
    }
    return read_palette_file(choice.path, colours);
}

Problem check_folder(const std::string& path, const char* what) {
    if (folder_of_exists(path)) return {};
    return bad_input(std::string(what) + " " + shown(path) + ": the folder " +
                     shown(fs::path(path).parent_path().string()) + " does not exist");
}

Problem output_format(const std::string& path, Format& format) {
    const auto found = format_of(path);
    if (!found) return bad_input("-o " + shown(path) + " must end in .png or .pcx");
    format = *found;
    return {};
}

// A long picture tells its rows; the stop flag of the signals ends it early.
class Renderer {
public:
    Renderer(const Options& options, const std::atomic<bool>& stop)
        : stop_(stop),
          threads_(options.threads),
          progress_(!options.quiet && host::stderr_is_terminal(), host::steady_seconds) {}

    Rendered render(const View& view, Size size, Picture& picture, double done_before, double share,
                    const std::string& what) {
        // The hooks point to the stop flag and borrow this call's arguments and locals, so they
        // are good only for the render_picture call below.
        engine::FrameHooks hooks;
        hooks.stop = &stop_;
        hooks.threads = threads_;
        // Called while the workers run: it takes no memory, so it cannot fail there.
        hooks.progress = [&](long rows, long total) {
            char text[160];
            // A label too long for the buffer is cut short, not overrun.
            std::snprintf(text, sizeof text, "%srows %ld/%ld", what.c_str(), rows, total);
            // Places this picture inside the whole job: with 0.5 done before, a share of 0.25 and
            // half of the rows ready, the line shows 62%.
            progress_.update(done_before + share * static_cast<double>(rows) / static_cast<double>(total), text);
        };
        return render_picture(view, size.width, size.height, hooks, picture);
    }
    void finish() { progress_.finish(); }

private:
    const std::atomic<bool>& stop_;
    int threads_;
    Progress progress_;
};

int stopped(Renderer& renderer) {
    // The progress line goes first, so the shell prompt does not land on it.
    renderer.finish();
    // The shell's convention for a program ended by a signal: 130 for SIGINT, which is number 2.
    return 128 + host::stop_signal();
}

std::string size_text(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// The picture's end when it is not whole: stopped by a signal, or the message.
int not_rendered(Renderer& renderer, Rendered rendered, Size size) {
    // Callers come here only when the picture is not whole, so anything but a stop means that
    // memory ran short.
    if (rendered == Rendered::stopped) return stopped(renderer);
    renderer.finish();
    return say(short_of_memory("not enough memory for a " + size_text(size) + " picture"));
}

int render_one(const Options& options, const std::atomic<bool>& stop) {
    Location location;
    Size size;
    // Sources are applied from weakest to strongest: the saved picture, then the location file,
    // then the single options. Changing the order changes which one wins.
    if (options.from) {
        SavedPicture saved;
        if (Problem problem = read_saved_picture(*options.from, saved)) return say(problem);
        location = saved.location;
        size = {saved.width, saved.height};
        if (size.width < smallest_side || size.height < smallest_side || size.width > largest_side ||
            size.height > largest_side) {
            // With --size the picture's own size does not matter, so nothing is said about it.
            if (!options.size)
                std::fprintf(stderr, "vorbelix-render: picture %s is %s, not 2 to 16384 each way: rendering it at %s\n",
                             shown(*options.from).c_str(), size_text(size).c_str(), size_text(Size{}).c_str());
            size = Size{};
        }
    }
    if (options.location)
        if (Problem problem = read_location_file(*options.location, location)) return say(problem);
    if (Problem problem = apply_view_options(options, location.view)) return say(problem);
    // Replaces the whole choice, with no colours in it. Were only the path changed, colours taken
    // from --from would still win in resolve_palette.
    if (options.palette) location.palette = PaletteChoice{*options.palette, std::nullopt};
    if (options.size)
        if (Problem problem = parse_size(*options.size, size)) return say(problem);
    if (!options.output && !options.save_location)
        return say(bad_input("nothing to do: name the picture with -o OUT (see --help)"));
    Format format = Format::png;
    if (options.output) {
        if (Problem problem = output_format(*options.output, format)) return say(problem);
        if (Problem problem = check_folder(*options.output, "-o")) return say(problem);
    }
    if (options.save_location)
        if (Problem problem = check_folder(*options.save_location, "--save-location")) return say(problem);
    // Needs the final view and size, so it comes after every option has been applied.
    if (const auto why = deep_view_problem(location.view, size.width, size.height)) return say(bad_input(*why));
    kit::PaletteData colours{};
    // Done even when only the location is to be saved, so a palette that cannot be read stops that
    // too.
    if (Problem problem = resolve_palette(location.palette, colours)) return say(problem);

    if (options.output) {
        Renderer renderer(options, stop);
        Picture picture;
        const Rendered rendered = renderer.render(location.view, size, picture, 0.0, 1.0, "");
        if (rendered != Rendered::whole) return not_rendered(renderer, rendered, size);
        renderer.finish();
        std::string bytes;
        // The file's bytes are made in memory first; when that fails, the output path has not been
        // touched.
        if (Problem problem = picture_file(format, picture, colours, location, *options.output, bytes))
            return say(problem);
        if (Problem problem = write_whole_file(*options.output, bytes)) return say(problem);
    }
    if (options.save_location) {
        const std::string folder = fs::path(*options.save_location).parent_path().string();
        if (Problem problem = write_whole_file(*options.save_location, location_text(location, folder)))
            return say(problem);
    }
    // A signal that came after the last row still sets the exit status, although the files have
    // been written.
    return stop.load() ? 128 + host::stop_signal() : 0;
}

// A frame file that is already there, whole, with this frame's size, view and palette.
bool frame_is_whole(const std::string& path, const Location& location, const kit::PaletteData& colours, Size size) {
    SavedPicture saved;
    // Any problem, a file that does not exist included, means that the frame has to be rendered.
    if (read_saved_picture(path, saved)) return false;
    return saved.width == size.width && saved.height == size.height &&
           record_of(saved.location.view) == record_of(location.view) && saved.location.palette.colours == colours;
}

int render_animation(const Options& options, const std::atomic<bool>& stop) {
    Animation animation;
    if (Problem problem = read_animation_file(*options.animation, animation)) return say(problem);
    // Answers from the animation file alone, so --count-frames needs no -o and ignores mistakes in
    // the options checked below.
    if (options.count_frames) {
        std::printf("%lu\n", animation.frames);
        return 0;
    }
    if (Problem problem = formula_option(options.formula, animation.start.formula)) return say(problem);
    if (options.square) animation.start.square = true;
    if (options.palette) animation.palette = PaletteChoice{*options.palette, std::nullopt};
    Size size;
    if (options.size)
        if (Problem problem = parse_size(*options.size, size)) return say(problem);
    if (!options.output) return say(bad_input("--animation needs -o with a frame number, such as -o frames/f%05d.png"));
    std::string why;
    const auto pattern = parse_frame_pattern(*options.output, why);
    if (!pattern) return say(bad_input("-o " + shown(*options.output) + " " + why));
    Format format = Format::png;
    // Frame 1's name stands for all of them, since the format is settled once for the whole run.
    if (Problem problem = output_format(frame_file_name(*pattern, 1), format)) return say(problem);
    FrameRange range{1, animation.frames};
    if (options.frames) {
        const auto read = parse_frame_range(*options.frames, why);
        if (!read) return say(bad_input("--frames " + shown(*options.frames) + " " + why));
        if (read->last > animation.frames)
            return say(bad_input("--frames " + shown(*options.frames) + " is outside the animation's frames 1-" +
                                 std::to_string(animation.frames)));
        range = *read;
    }
    std::set<std::string> folders;
    for (unsigned long k = range.first; k <= range.last; ++k) {
        const std::string name = frame_file_name(*pattern, k);
        // The frame number may be part of the folder's name, so every frame's folder counts;
        // insert reports true only for a new one, which saves checking the same folder again.
        if (folders.insert(fs::path(name).parent_path().string()).second)
            if (Problem problem = check_folder(name, "-o")) return say(problem);
    }
    // Past the double range every frame's values come from high precision.
    const bool deep = is_deep_animation(animation, size.width, size.height);
    if (const auto refused = deep_animation_problem(animation, size.width, size.height))
        return say(bad_input(*refused));
    kit::PaletteData colours{};
    if (Problem problem = resolve_palette(animation.palette, colours)) return say(problem);

    const engine::FrameValues start = frame_values_of(animation.start);
    const engine::FrameValues end = frame_values_of(animation.end);
    const double factor = engine::animation_zoom_multiplier(start.zoom, end.zoom, animation.frames);
    const double count = static_cast<double>(range.last - range.first + 1);
    Renderer renderer(options, stop);
    double zoom = start.zoom;
    // Starts at 1 even for a later range, because the zoom is carried from frame to frame. With
    // --frames 5-8, frames 1 to 4 only move the zoom on and are then skipped; starting at 5 would
    // give it the wrong zoom.
    for (unsigned long k = 1; k <= range.last; ++k) {
        // Every frame's zoom is the one before it times the factor, as in the explorer's run.
        const engine::FrameValues values = engine::next_frame_values(start, end, animation.frames, k, zoom, factor);
        zoom = values.zoom;
        if (k < range.first) continue;
        // Also catches a stop during a run of resumed frames, which never reach the renderer's own
        // check.
        if (stop.load()) return stopped(renderer);
        const Location location{
            deep ? deep_frame_view(animation, k, size.width, size.height) : frame_view(animation, values),
            animation.palette};
        // A frame's values were computed, not read: they get the readers' check before a
        // file holds them.
        if (const auto refused = view_problem(location.view)) {
            renderer.finish();
            return say(bad_input("frame " + std::to_string(k) + " of " + shown(*options.animation) + ": " + *refused));
        }
        const std::string name = frame_file_name(*pattern, k);
        // A resumed frame costs a file read instead of a render. The progress fraction comes from
        // k, so it still counts as done.
        if (options.resume && frame_is_whole(name, location, colours, size)) continue;
        const double done = static_cast<double>(k - range.first);
        const std::string what = "frame " + std::to_string(k) + " (" + std::to_string(k - range.first + 1) + " of " +
                                 std::to_string(range.last - range.first + 1) + "), ";
        Picture picture;
        // For frame 7 of 5-8, two of four frames are done: the line starts at 0.5 and this frame
        // adds up to 0.25.
        const Rendered rendered = renderer.render(location.view, size, picture, done / count, 1.0 / count, what);
        if (rendered != Rendered::whole) return not_rendered(renderer, rendered, size);
        std::string bytes;
        Problem problem = picture_file(format, picture, colours, location, name, bytes);
        // Writes only when the bytes could be made; either failure ends the run below, and frames
        // written earlier stay on disk, where --resume can find them.
        if (!problem) problem = write_whole_file(name, bytes);
        if (problem) {
            renderer.finish();
            return say(problem);
        }
    }
    renderer.finish();
    return stop.load() ? 128 + host::stop_signal() : 0;
}

int run(int argc, const char* const* argv) {
    Options options;
    if (Problem problem = parse_command_line(argc, argv, options)) return say(problem);
    // Help is answered before the signal handlers are installed and needs no other option.
    if (options.help) {
        std::fputs(options.help_text.c_str(), stdout);
        return 0;
    }
    engine::set_program_name("vorbelix-render");
    host::install_stop_signals();
    const std::atomic<bool>& stop = host::stop_requested();
    return options.animation ? render_animation(options, stop) : render_one(options, stop);
}

}  // namespace

int run_render_program(int argc, const char* const* argv) {
    // The large buffers say where they are made when their memory cannot be had; this is
    // the last net, for a small allocation that fails after them (on this thread: the
    // workers take none).
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // A fixed text through fputs, since building a message string here could run out of memory
        // again.
        std::fputs("vorbelix-render: not enough memory\n", stderr);
        return status_short_of_memory;
    }
}

}  // namespace vx::render
