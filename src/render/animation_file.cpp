/*
 * Turns a TOML animation into an Animation and converts between its views and the plain doubles of
 * the frame arithmetic. read_animation_file loads the text and passes it to parse_animation, which
 * works on a copy: it reads the keys present, steps through the frames as doubles to check them,
 * and replaces the caller's animation only when nothing was refused. A Problem that converts to
 * true ends the reading at once.
 */
#include "render/animation_file.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "render/deep_view.h"
#include "render/toml_reading.h"

namespace vx::render {

namespace fs = std::filesystem;

namespace {

// A missing table is no problem: the view keeps the values it came with.
Problem read_frame_set(const TomlDocument& document, const toml::table& table, const char* key, View& view) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return {};
    const toml::table* set = node->as_table();
    if (set == nullptr) return document.at(*node, std::string(key) + " must be a table of p, q, zoom, iter and x");
    if (Problem problem = document.only_keys(*set, {"p", "q", "zoom", "iter", "x"})) return problem;
    return document.view_values(*set, view);
}

// Why a frame's view is none that a reader takes, or nothing: every frame is written
// into its file, so every one gets the readers' check. Two far sets (p from 1e308 to
// -1e308) would step through infinity.
std::optional<std::string> frames_problem(const Animation& animation) {
    if (zooms_past_the_doubles(animation)) return std::nullopt;  // its frames come from high precision
    const engine::FrameValues start = frame_values_of(animation.start);
    const engine::FrameValues end = frame_values_of(animation.end);
    const double factor = engine::animation_zoom_multiplier(start.zoom, end.zoom, animation.frames);
    double zoom = start.zoom;
    // Frames must be stepped in order from 1, since each zoom is worked out from the one before,
    // handed back through the zoom variable.
    for (unsigned long k = 1; k <= animation.frames; ++k) {
        const engine::FrameValues values = engine::next_frame_values(start, end, animation.frames, k, zoom, factor);
        zoom = values.zoom;
        // Comes before view_problem, so that an overflow is reported as a fault of the steps
        // rather than of one number.
        for (double value : {values.p, values.q, values.zoom, values.iter, values.g})
            if (!std::isfinite(value)) return "the steps from [start] to [end] leave the finite numbers";
        if (const auto why = view_problem(frame_view(animation, values)))
            return "frame " + std::to_string(k) + " of the steps from [start] to [end]: " + *why;
    }
    return std::nullopt;
}

}  // namespace

Problem parse_animation(const std::string& text, const std::string& name, const std::string& folder,
                        Animation& animation) {
    TomlDocument document(name, folder);
    if (Problem problem = document.parse(text)) return problem;
    const toml::table& table = document.table();
    if (Problem problem = document.only_keys(table, {"formula", "palette", "frames", "square", "start", "end"}))
        return problem;
    Animation read = animation;
    if (const toml::node* node = table.get("formula"))
        if (Problem problem = document.formula(*node, read.start.formula)) return problem;
    if (const toml::node* node = table.get("square"))
        if (Problem problem = document.boolean(*node, "square", read.start.square)) return problem;
    if (const toml::node* node = table.get("palette"))
        if (Problem problem = document.palette(*node, read.palette)) return problem;
    if (const toml::node* node = table.get("frames")) {
        const auto* frames = node->as_integer();
        // as_integer gives null for 25.0 or "25". The range is tested on the signed value, before
        // the cast could turn -1 into a huge count.
        if (frames == nullptr || frames->get() < 1 || frames->get() > static_cast<std::int64_t>(most_frames))
            return document.at(*node, "frames must be a whole number from 1 to 65535");
        read.frames = static_cast<unsigned long>(frames->get());
    }
    if (Problem problem = read_frame_set(document, table, "start", read.start)) return problem;
    if (Problem problem = read_frame_set(document, table, "end", read.end)) return problem;
    // [end] may hold neither key, so without these copies the end view would keep the formula and
    // squareness the caller passed in.
    read.end.formula = read.start.formula;
    read.end.square = read.start.square;
    if (const auto why = frames_problem(read)) {
        // The message points at [end] if there is one, else at [start], else at the whole
        // document, as when only the frames key is given.
        const toml::node* where = table.get("end") != nullptr ? table.get("end") : table.get("start");
        return document.at(where != nullptr ? *where : static_cast<const toml::node&>(table), *why);
    }
    animation = read;
    return {};
}

Problem read_animation_file(const std::string& path, Animation& animation) {
    std::string text;
    if (Problem problem = read_toml_file(path, "animation file", text)) return problem;
    return parse_animation(text, path, fs::path(path).parent_path().string(), animation);
}

// The order is that of FrameValues: p, q, zoom, iter, g; a view's x travels as g.
engine::FrameValues frame_values_of(const View& view) {
    return {view.p.value, view.q.value, view.zoom.value, view.iter.value, view.x.value};
}

View frame_view(const Animation& animation, const engine::FrameValues& values) {
    View view;
    view.formula = animation.start.formula;
    view.square = animation.start.square;
    view.p = number_of(values.p);
    view.q = number_of(values.q);
    view.zoom = number_of(values.zoom);
    view.iter = number_of(values.iter);
    view.x = number_of(values.g);
    return view;
}

}  // namespace vx::render
