/*
 * Parses palette text under two readings that have to agree: a strict one that walks the blanks
 * and digits, and one that takes numbers from fixed columns. read_palette_file loads the file
 * under a size cap and passes its text to parse_palette, which splits it into lines and checks
 * each one. Colours gather in a local palette, so the caller's stays as it was when a line is
 * refused.
 */
#include "render/palette_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/files.h"

namespace vx::render {

namespace {

constexpr std::size_t max_palette_bytes = 64 * 1024;
constexpr std::size_t longest_line = 98;  // the explorer reads lines of up to 98 characters whole

// A column's number as the explorer reads it (like atol), 0 when the line ends before it.
long column_value(const std::string& line, std::size_t column) {
    if (line.size() <= column) return 0;
    return std::strtol(line.c_str() + column, nullptr, 10);
}

// The three blank-separated whole numbers of a line, each 0..255.
bool three_numbers(const std::string& line, long (&values)[3]) {
    std::size_t at = 0;
    for (long& value : values) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const std::size_t from = at;
        value = 0;
        // Four digits at most, so the value cannot overflow: "0255" gives 255, while in "00255"
        // the fifth digit is left over and fails the blank test below.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - from < 4)
            value = value * 10 + (line[at++] - '0');
        if (at == from || value > 255) return false;
        if (at < line.size() && line[at] != ' ' && line[at] != '\t') return false;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at == line.size();
}

}  // namespace

Problem parse_palette(const std::string& text, const std::string& name, kit::PaletteData& palette) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A last line without a newline puts this past the end and stops the loop; a final newline
        // adds no empty line.
        at = end + 1;
    }
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) lines.pop_back();
    if (lines.size() != 256)
        return bad_input("palette " + shown(name) + " has " + std::to_string(lines.size()) +
                         " lines of colours, not 256");
    kit::PaletteData read{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        long values[3];
        // "10 20 30" is three good numbers but is refused: column 4 starts at the 0 of 20, so the
        // column reading gives 0.
        const bool ok = line.size() <= longest_line && line.find('\0') == std::string::npos &&
                        three_numbers(line, values) && column_value(line, 0) == values[0] &&
                        column_value(line, 4) == values[1] && column_value(line, 8) == values[2];
        if (!ok)
            return bad_input("palette " + shown(name) + " line " + std::to_string(i + 1) +
                             ": expected three numbers 0..255 starting in columns 1, 5 and 9");
        // 255 / 4 is 63, the top of the palette's range.
        read[i] = {static_cast<std::uint8_t>(values[0] / 4), static_cast<std::uint8_t>(values[1] / 4),
                   static_cast<std::uint8_t>(values[2] / 4)};
    }
    palette = read;
    return {};
}

Problem read_palette_file(const std::string& path, kit::PaletteData& palette) {
    std::string text;
    if (Problem problem = read_whole_file(path, "palette", max_palette_bytes, text)) return problem;
    return parse_palette(text, path, palette);
}

}  // namespace vx::render
