/*
 * Declares vorbelix-render's options, parses the arguments with CLI11 and leaves the result in
 * Options. Each option is bound to a field, so parsing fills them directly; rules about which
 * options clash or depend on each other are attached before parsing starts. Three outcomes leave
 * parse_command_line: no problem, no problem with the help flag set and its text ready to print,
 * or a bad-input Problem with CLI11's message.
 */
#include "render/command_line.h"

#include <CLI/CLI.hpp>

#include "render/files.h"

namespace vx::render {

namespace {

constexpr const char* description =
    "vorbelix-render: a Vorbelix view at any size, as a PNG or PCX picture, or the frames of an\n"
    "animation. The pixels are those the explorer computes for the same view and size.\n";

constexpr const char* examples =
    "\nExamples:\n"
    "  vorbelix-render --p -0.743643887 --q 0.131825904 --zoom 20000 --iter 1000 \\\n"
    "                  --size 7680x5760 -o poster.png\n"
    "  vorbelix-render --from frame017.pcx --size 7680x5760 -o big.png\n"
    "  vorbelix-render --animation zoom.toml --frames 1-100 -o frames/f%05d.png --resume\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad input, 128+N stopped by signal N.\n";

// Options with their value's name only; what excludes what is said by the messages.
class HelpFormatter : public CLI::Formatter {
public:
    // A type size of 0 marks a flag, which takes no value. Option text, where set, wins over the
    // type name: --threads shows as N, not as its type with the range check's description.
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0) return {};
        return " " + (option->get_option_text().empty() ? option->get_type_name() : option->get_option_text());
    }
};

}  // namespace

Problem parse_command_line(int argc, const char* const* argv, Options& options) {
    CLI::App app(description, "vorbelix-render");
    app.footer(examples);
    // Installed before the column width is set, since the width belongs to the formatter in place.
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(24);

    // The text options are bound to std::optional, so one that is not given stays empty and
    // differs from one given its default value.
    auto* formula = app.add_option("--formula", options.formula,
                                   "Mandelbrot, \"Mandelbrot zX\", \"Mandelbrot z4\", \"Mandelbrot fun\",\n"
                                   "\"Mandelbrot cos\" or 1 to 5 (default Mandelbrot)")
                        ->type_name("NAME");
    auto* p = app.add_option("--p", options.p, "centre, real part, up to 5000 digits (default 0)")->type_name("NUMBER");
    auto* q =
        app.add_option("--q", options.q, "centre, imaginary part, growing downwards (default 0)")->type_name("NUMBER");
    auto* zoom = app.add_option("--zoom", options.zoom, "magnification, up to 1e2000; 1 shows 5.4 x 4 (default 1)")
                     ->type_name("NUMBER");
    auto* iter = app.add_option("--iter", options.iter, "iteration cap, above 0 and at most 1e9 (default 50)")
                     ->type_name("NUMBER");
    auto* x = app.add_option("--x", options.x, "exponent of Mandelbrot zX, above 0 (default 1)")->type_name("NUMBER");
    app.add_option("--palette", options.palette, "palette file (default palettes/lava.map)")->type_name("FILE");
    app.add_option("--size", options.size, "picture size, 2 to 16384 each way (default 1024x768)")->type_name("WxH");
    app.add_flag("--square", options.square, "widen the view to square pixels, keeping its height and centre");
    app.add_option("-o,--output", options.output,
                   "picture to write, .png or .pcx; with --animation a\n"
                   "name with one number, such as frames/f%05d.png")
        ->type_name("OUT");
    auto* from = app.add_option("--from", options.from, "take the view and palette from a picture Vorbelix wrote")
                     ->type_name("PICTURE");
    auto* location =
        app.add_option("--location", options.location, "take the view from a location file")->type_name("FILE");
    auto* save_location =
        app.add_option("--save-location", options.save_location, "write the view used to a location file")
            ->type_name("FILE");
    auto* animation =
        app.add_option("--animation", options.animation, "render the frames of an animation file")->type_name("FILE");
    auto* frames =
        app.add_option("--frames", options.frames, "only these frames of the animation, from 1")->type_name("A-B");
    auto* resume = app.add_flag("--resume", options.resume, "skip frames already written whole");
    auto* count = app.add_flag("--count-frames", options.count_frames,
                               "print the animation's number of frames and render nothing");
    // The one option converted and range-checked during parsing: 1024 passes, 1025 or a word is a
    // ParseError.
    app.add_option("--threads", options.threads, "worker threads (default 0: one per core)")
        ->check(CLI::Range(0, 1024))
        ->option_text("N");
    app.add_flag("--quiet", options.quiet, "no progress line");

    // excludes works both ways, whichever option is written first. --location with --save-location
    // stays allowed.
    from->excludes(location);
    // --formula, --palette, --size and --square are not in this list, so parsing accepts them
    // beside --animation.
    for (CLI::Option* option : {p, q, zoom, iter, x, from, location, save_location}) animation->excludes(option);
    (void)formula;
    // needs works one way: --animation alone is fine, --frames alone is refused.
    frames->needs(animation);
    resume->needs(animation);
    count->needs(animation);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
        // would end as bad input.
        options.help = true;
        options.help_text = app.help();
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        // CLI11 messages can span lines; joining them keeps the Problem to one line.
        for (char& c : message)
            if (c == '\n') c = ' ';
        return bad_input(shown(message));
    }
    return {};
}

}  // namespace vx::render
