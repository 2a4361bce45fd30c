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

// Where a document nests deeper than deepest_toml_value, found before toml++ sees it:
// toml++ builds and frees its tables by recursion, and a header of 30 800 parts ran the
// 8 MB main stack out, 200 nested inline tables a 256 KB thread's. The scan knows
// TOML's strings, comments and keys, and no more; whatever it cannot place counts as a
// bare key where a key may stand, so nothing toml++ could nest goes uncounted. (A part
// that an earlier [[header]] made an array counts once for toml++'s two levels; the
// limit leaves room for that.) It recurses only within the limit.
class DepthScan {
public:
    explicit DepthScan(std::string_view text) : text_(text) {}

    // The line of the first value nested too deep, or 0.
    std::size_t too_deep_line() {
        std::size_t table_depth = 0;
        while (at_ < text_.size()) {
            skip_blanks(false);
            if (at_ == text_.size()) break;
            const char c = text_[at_];
            if (c == '\n') {
                next();
            } else if (c == '#') {
                skip_comment();
            } else if (c == '[') {
                ++at_;
                const bool array_of_tables = at_ < text_.size() && text_[at_] == '[';
                if (array_of_tables) ++at_;
                table_depth = key_parts() + (array_of_tables ? 1 : 0);
                if (table_depth > deepest || !rest_of_line(table_depth)) return line_;
            } else {
                const std::size_t depth = table_depth + key_parts();
                skip_blanks(false);
                if (at_ < text_.size() && text_[at_] == '=') ++at_;
                if (!value(depth) || !rest_of_line(table_depth)) return line_;
            }
        }
        return 0;
    }

private:
    static constexpr std::size_t deepest = deepest_toml_value;

    static bool ends_bare_key(char c) {
        return std::string_view(" \t\r\n.=,[]{}#\"'").find(c) != std::string_view::npos;
    }
    static bool ends_value(char c) { return std::string_view(" \t\r\n,[]{}#\"'").find(c) != std::string_view::npos; }

    void next() {
        if (text_[at_] == '\n') ++line_;
        ++at_;
    }
    bool at_three(char quote) const {
        return text_.substr(at_, 3) == std::string_view(quote == '"' ? "\"\"\"" : "'''");
    }

    // Blanks, and with `lines` also line ends and comments, as arrays allow.
    void skip_blanks(bool lines) {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\r' || (lines && c == '\n'))
                next();
            else if (lines && c == '#')
                skip_comment();
            else
                break;
        }
    }
    void skip_comment() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }

    // A basic or literal string, on one line or on many; a one-line string ends at its
    // line's end even when its closing quote is missing.
    void skip_string() {
        const char quote = text_[at_];
        const bool escapes = quote == '"';
        if (at_three(quote)) {
            at_ += 3;
            while (at_ < text_.size()) {
                if (escapes && text_[at_] == '\\') {
                    ++at_;
                    if (at_ < text_.size()) next();
                } else if (at_three(quote)) {
                    at_ += 3;
                    // Up to two quotes more belong to the text.
                    for (int more = 0; more < 2 && at_ < text_.size() && text_[at_] == quote; ++more) ++at_;
                    return;
                } else {
                    next();
                }
            }
            return;
        }
        ++at_;
        while (at_ < text_.size() && text_[at_] != '\n') {
            const char c = text_[at_++];
            if (c == quote) return;
            if (escapes && c == '\\' && at_ < text_.size() && text_[at_] != '\n') ++at_;
        }
    }

    // The parts of a dotted key, quoted or bare, with blanks between them.
    std::size_t key_parts() {
        std::size_t parts = 0;
        while (at_ < text_.size()) {
            skip_blanks(false);
            if (at_ == text_.size()) break;
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                skip_string();
            } else if (!ends_bare_key(c)) {
                while (at_ < text_.size() && !ends_bare_key(text_[at_])) ++at_;
            } else {
                break;
            }
            ++parts;
            skip_blanks(false);
            if (at_ == text_.size() || text_[at_] != '.') break;
            ++at_;
        }
        return parts;
    }

    // One value whose node sits `depth` below the top; false when it nests too deep.
    bool value(std::size_t depth) {
        if (depth > deepest) return false;
        skip_blanks(false);
        if (at_ == text_.size()) return true;
        const char c = text_[at_];
        if (c == '"' || c == '\'') {
            skip_string();
        } else if (c == '[') {
            ++at_;
            while (true) {
                skip_blanks(true);
                if (at_ == text_.size()) return true;
                const char d = text_[at_];
                if (d == ']' || d == '}') {
                    ++at_;
                    return true;
                }
                if (d == ',')
                    ++at_;
                else if (!value(depth + 1))
                    return false;
            }
        } else if (c == '{') {
            ++at_;
            while (true) {
                skip_blanks(true);
                if (at_ == text_.size()) return true;
                const char d = text_[at_];
                if (d == '}' || d == ']') {
                    ++at_;
                    return true;
                }
                if (d == ',') {
                    ++at_;
                    continue;
                }
                const std::size_t key_depth = depth + key_parts();
                skip_blanks(false);
                if (at_ < text_.size() && text_[at_] == '=') ++at_;
                if (!value(key_depth)) return false;
            }
        } else {
            while (at_ < text_.size() && !ends_value(text_[at_])) ++at_;
        }
        return true;
    }

    // What follows on the line is toml++'s to refuse; read as values, it hides nothing.
    bool rest_of_line(std::size_t depth) {
        while (true) {
            skip_blanks(false);
            if (at_ == text_.size() || text_[at_] == '\n') return true;
            const char c = text_[at_];
            if (c == '#')
                skip_comment();
            else if (c == ',' || c == ']' || c == '}' || c == '=')
                ++at_;
            else if (!value(depth))
                return false;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

}  // namespace

std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.substr(0, mark.size()) == mark ? text.substr(mark.size()) : text;
}

Problem read_toml_file(const std::string& path, const char* what, std::string& text) {
    return read_whole_file(path, what, max_toml_bytes, text);
}

std::string toml_string(const std::string& text) {
    std::ostringstream out;
    out << toml::value<std::string>(text);
    return out.str();
}

Problem TomlDocument::parse(const std::string& text) {
    // toml++ skips a byte-order mark; the lines our number texts come from skip it too.
    text_ = without_byte_order_mark(text);
    lines_.clear();
    std::size_t at = 0;
    while (at <= text_.size()) {
        std::size_t end = text_.find('\n', at);
        if (end == std::string::npos) end = text_.size();
        lines_.emplace_back(text_.data() + at, end - at);
        at = end + 1;
    }
    const std::string parsed = quote_deep_numbers(text_);
    if (const std::size_t line = DepthScan(parsed).too_deep_line())
        return bad_input(shown(name_) + ":" + std::to_string(line) + ": keys and brackets nested more than " +
                         std::to_string(deepest_toml_value) + " deep");
    try {
        table_ = toml::parse(parsed, std::string_view(name_));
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
    if (const auto* number = node.as_integer())
        found = number->get() >= 1 && number->get() <= 5 ? static_cast<int>(number->get()) : 0;
    if (found == 0)
        return at(node,
                  "formula must be one of \"Mandelbrot\", \"Mandelbrot zX\", \"Mandelbrot z4\", "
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
    kit::PaletteData colours{};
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
