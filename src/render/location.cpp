/*
 * Reads a view and palette from TOML over the values the caller already holds, and writes them
 * back as text that the same parser takes. Palette paths are tied to a folder in both directions:
 * parsing is given the folder they start from, and writing rewrites them as seen from the folder
 * the text will live in.
 */
#include "render/location.h"

#include <filesystem>

#include "render/deep_view.h"
#include "render/toml_reading.h"

namespace vx::render {

namespace fs = std::filesystem;

Problem parse_location(const std::string& text, const std::string& name, const std::string& folder,
                       Location& location) {
    TomlDocument document(name, folder);
    if (Problem problem = document.parse(text)) return problem;
    const toml::table& table = document.table();
    if (Problem problem = document.only_keys(table, {"formula", "p", "q", "zoom", "iter", "x", "palette", "square"}))
        return problem;
    // Work goes on in a copy, so a problem in a later key leaves the caller's location as it was.
    Location read = location;
    if (const toml::node* node = table.get("formula"))
        if (Problem problem = document.formula(*node, read.view.formula)) return problem;
    if (Problem problem = document.view_values(table, read.view)) return problem;
    if (const toml::node* node = table.get("palette"))
        if (Problem problem = document.palette(*node, read.palette)) return problem;
    if (const toml::node* node = table.get("square"))
        if (Problem problem = document.boolean(*node, "square", read.view.square)) return problem;
    location = read;
    return {};
}

Problem read_location_file(const std::string& path, Location& location) {
    std::string text;
    if (Problem problem = read_toml_file(path, "location file", text)) return problem;
    return parse_location(text, path, fs::path(path).parent_path().string(), location);
}

std::string path_seen_from(const std::string& path, const std::string& folder) {
    const fs::path file(path);
    if (file.is_absolute()) return path;
    std::error_code ec;
    fs::path from = folder.empty() ? fs::current_path(ec) : fs::absolute(folder, ec);
    const fs::path to = fs::absolute(file, ec).lexically_normal();
    if (ec) return path;
    from = from.lexically_normal();
    // Drops the empty last part that a trailing slash leaves, so "out" and "out/" give the same
    // result. The root is its own parent and stays.
    if (!from.has_filename()) from = from.parent_path();
    const fs::path relative = to.lexically_relative(from);
    // From "out", "palettes/lava.map" becomes "../palettes/lava.map". The relative path is empty
    // where none exists, as between two Windows drives, and the absolute one is written instead.
    return relative.empty() ? to.string() : relative.string();
}

std::string location_text(const Location& location, const std::string& folder) {
    const View& view = location.view;
    std::string text;
    text += "formula = " + toml_string(std::string(formula_name(view.formula))) + "\n";
    text += "p = " + location_number_text("p", view.p) + "\n";
    text += "q = " + location_number_text("q", view.q) + "\n";
    text += "zoom = " + location_number_text("zoom", view.zoom) + "\n";
    text += "iter = " + toml_number_text(view.iter) + "\n";
    text += "x = " + toml_number_text(view.x) + "\n";
    if (view.square) text += "square = true\n";
    // Colours take precedence over a path: when they are set, the path is not written at all.
    if (location.palette.colours) {
        text += "palette = [\n";
        for (std::size_t i = 0; i < 256; ++i) {
            const kit::RGB& c = (*location.palette.colours)[i];
            // Undoes the division by 4 in display_palette, so a stored 63 is written as 252. Eight
            // colours go on a line, and the comma after the last one is allowed in a TOML array.
            text += (i % 8 == 0 ? "  " : " ") + std::string("[") + std::to_string(c.r * 4) + ", " +
                    std::to_string(c.g * 4) + ", " + std::to_string(c.b * 4) + "]" + (i % 8 == 7 ? ",\n" : ",");
        }
        text += "]\n";
    } else {
        text += "palette = " + toml_string(path_seen_from(location.palette.path, folder)) + "\n";
    }
    return text;
}

}  // namespace vx::render
