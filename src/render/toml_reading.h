// The parts that location and animation files share: a TOML document read with
// toml++, its messages with file and line, and its values read into ours (numbers
// through our one number reader, with their text as written).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "render/problem.h"
#include "render/view.h"

namespace vx::render {

class TomlDocument {
public:
    // `name` for messages; relative palette paths are taken from `folder`.
    TomlDocument(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

    Problem parse(const std::string& text);
    const toml::table& table() const { return table_; }

    // "NAME:LINE: what".
    Problem at(const toml::node& node, const std::string& what) const;
    // Keys of `table` that are not in `known`.
    Problem only_keys(const toml::table& table, std::initializer_list<std::string_view> known) const;

    Problem formula(const toml::node& node, int& formula) const;
    // A view value: an integer or a float of TOML, its text through parse_number, and
    // the value checked for `key`.
    Problem number(const toml::node& node, std::string_view key, Number& number) const;
    Problem boolean(const toml::node& node, std::string_view key, bool& value) const;
    // A path of a .map file, or 256 triples of numbers 0..255 as a .map file holds them.
    Problem palette(const toml::node& node, PaletteChoice& palette) const;
    // The view values of `table` that it has, over those in `view`.
    Problem view_values(const toml::table& table, View& view) const;

private:
    std::string name_;
    std::string folder_;
    std::string text_;
    std::vector<std::string_view> lines_;
    toml::table table_;
};

// How deep a value may sit below the top of a document, counting every key part and
// every array or inline table on the way: toml++ recurses once a level, and a real file
// needs three.
inline constexpr int deepest_toml_value = 32;

// The text after a UTF-8 byte-order mark at its start, if it has one.
std::string_view without_byte_order_mark(std::string_view text);

// Reads a file of at most a megabyte that TOML documents are made of.
Problem read_toml_file(const std::string& path, const char* what, std::string& text);

// A string as TOML writes it, quoted and escaped.
std::string toml_string(const std::string& text);

}  // namespace vx::render
