#include "render/toml_reading.h"

#include <filesystem>
#include <sstream>

#include "render/deep_view.h"
#include "render/files.h"

namespace vx::render {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_toml_bytes = 1024 * 1024;

// Whatever toml++ said, on one line.
std::string one_line(std::string_view text) {
    std::string out;
    for (char c : text) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    return shown(out);
}

// Byte offset of the 1-based column `column` (counted in characters) of a UTF-8 line.
std::size_t byte_of_column(std::string_view line, std::size_t column) {
    std::size_t at = 0;
    for (std::size_t seen = 1; seen < column && at < line.size(); ++seen) {
        ++at;
        while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

}  // namespace

Problem read_toml_file(const std::string& path, const char* what, std::string& text) {
    return read_whole_file(path, what, max_toml_bytes, text);
}

std::string toml_string(const std::string& text) {
    std::ostringstream out;
    out << toml::value<std::string>(text);
    return out.str();
}

Problem TomlDocument::parse(const std::string& text) {
    text_ = text;
    lines_.clear();
    std::size_t at = 0;
    while (at <= text_.size()) {
        std::size_t end = text_.find('\n', at);
        if (end == std::string::npos) end = text_.size();
        lines_.emplace_back(text_.data() + at, end - at);
        at = end + 1;
    }
    try {
        table_ = toml::parse(quote_deep_numbers(text_), std::string_view(name_));
    } catch (const toml::parse_error& error) {
        return bad_input(shown(name_) + ":" + std::to_string(error.source().begin.line) + ": " +
                         one_line(error.description()));
    }
    return {};
}

Problem TomlDocument::at(const toml::node& node, const std::string& what) const {
    return bad_input(shown(name_) + ":" + std::to_string(node.source().begin.line) + ": " + what);
}

Problem TomlDocument::only_keys(const toml::table& table, std::initializer_list<std::string_view> known) const {
    for (const auto& [key, value] : table) {
        bool found = false;
        for (std::string_view name : known) found = found || key.str() == name;
        if (!found) return at(value, "unknown key " + shown(std::string(key.str())));
    }
    return {};
}

Problem TomlDocument::formula(const toml::node& node, int& formula) const {
    int found = 0;
    if (const auto* name = node.as_string()) found = formula_by_name(name->get());
    if (const auto* number = node.as_integer()) found = number->get() >= 1 && number->get() <= 5 ? static_cast<int>(number->get()) : 0;
    if (found == 0)
        return at(node, "formula must be one of \"Mandelbrot\", \"Mandelbrot zX\", \"Mandelbrot z4\", "
                        "\"Mandelbrot fun\", \"Mandelbrot cos\" or 1 to 5");
    formula = found;
    return {};
}

Problem TomlDocument::number(const toml::node& node, std::string_view key, Number& number) const {
    const std::string name(key);
    const bool as_string = node.is_string() && takes_number_string(key);
    if (!node.is_integer() && !node.is_floating_point() && !as_string) return at(node, name + " must be a number");
    // The number's own text, from where toml++ found it to the next separator.
    const auto& begin = node.source().begin;
    std::string text;
    if (begin.line >= 1 && begin.line <= lines_.size()) {
        const std::string_view line = lines_[begin.line - 1];
        std::size_t from = byte_of_column(line, begin.column);
        while (from < line.size() && std::string_view(" \t\r,]}#").find(line[from]) == std::string_view::npos)
            text.push_back(line[from++]);
    }
    if (as_string) text = node.as_string()->get();
    std::string why;
    const auto parsed = read_view_number(key, text, why);
    if (!parsed) return at(node, name + " " + shown(number_for_message(text)) + " " + why);
    number = *parsed;
    return {};
}

Problem TomlDocument::boolean(const toml::node& node, std::string_view key, bool& value) const {
    const auto* flag = node.as_boolean();
    if (flag == nullptr) return at(node, std::string(key) + " must be true or false");
    value = flag->get();
    return {};
}

Problem TomlDocument::palette(const toml::node& node, PaletteChoice& palette) const {
    if (const auto* path = node.as_string()) {
        const std::string& value = path->get();
        if (value.empty()) return at(node, "palette must name a .map file");
        fs::path file(value);
        // Relative to the file's folder, in the one form that writing it back keeps.
        if (file.is_relative()) file = (folder_.empty() ? file : fs::path(folder_) / file).lexically_normal();
        palette = PaletteChoice{file.string(), std::nullopt};
        return {};
    }
    const auto* entries = node.as_array();
    const char* expected = "palette must name a .map file or hold 256 entries [red, green, blue] of 0..255";
    if (entries == nullptr || entries->size() != 256) return at(node, expected);
    platform::PaletteData colours{};
    for (std::size_t i = 0; i < 256; ++i) {
        const auto* entry = (*entries)[i].as_array();
        if (entry == nullptr || entry->size() != 3) return at((*entries)[i], expected);
        std::uint8_t parts[3];
        for (std::size_t c = 0; c < 3; ++c) {
            const auto* value = (*entry)[c].as_integer();
            if (value == nullptr || value->get() < 0 || value->get() > 255) return at((*entry)[c], expected);
            parts[c] = static_cast<std::uint8_t>(value->get() / 4);
        }
        colours[i] = {parts[0], parts[1], parts[2]};
    }
    palette = PaletteChoice{"", colours};
    return {};
}

Problem TomlDocument::view_values(const toml::table& table, View& view) const {
    const std::pair<const char*, Number*> numbers[] = {
        {"p", &view.p}, {"q", &view.q}, {"zoom", &view.zoom}, {"iter", &view.iter}, {"x", &view.x}};
    for (const auto& [key, into] : numbers)
        if (const toml::node* node = table.get(key))
            if (Problem problem = number(*node, key, *into)) return problem;
    return {};
}

}  // namespace vx::render
