// Fixed-width, blank-padded texts (resolution names, formula names, file names,
// button labels). Holds WIDTH characters and a string end that is never overwritten;
// copies take at most n characters and comparisons look at most at n, so nothing
// ever writes past the end.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vx {

template <std::size_t WIDTH>
struct FixedText {
    char text[WIDTH + 1]{};

    constexpr FixedText() = default;
    constexpr FixedText(const char* initial) {
        assign(initial, WIDTH);
    }  // NOLINT: reads like the program's initialisers

    static constexpr std::size_t width() { return WIDTH; }

    // Copies at most n characters of source (a string), filling up with string ends.
    constexpr void assign(const char* source, std::size_t n = WIDTH) {
        if (n > WIDTH) n = WIDTH;
        std::size_t i = 0;
        for (; i < n && source[i] != '\0'; ++i) text[i] = source[i];
        for (; i < n; ++i) text[i] = '\0';
        text[WIDTH] = '\0';
    }
    template <std::size_t OTHER>
    constexpr void assign(const FixedText<OTHER>& source, std::size_t n = WIDTH) {
        assign(source.text, n < OTHER ? n : OTHER);
    }

    // Compares at most n characters, stopping at the first difference or string end.
    constexpr int compare(const char* other, std::size_t n = WIDTH) const {
        if (n > WIDTH + 1) n = WIDTH + 1;
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = static_cast<unsigned char>(text[i]);
            const auto b = static_cast<unsigned char>(other[i]);
            if (a != b) return a < b ? -1 : 1;
            if (a == '\0') return 0;
        }
        return 0;
    }
    template <std::size_t OTHER>
    constexpr int compare(const FixedText<OTHER>& other, std::size_t n) const {
        return compare(other.text, n < OTHER + 1 ? n : OTHER + 1);
    }

    constexpr char& operator[](std::size_t i) { return text[i]; }
    constexpr const char& operator[](std::size_t i) const { return text[i]; }
    constexpr const char* c_str() const { return text; }
    std::size_t length() const { return std::strlen(text); }
    std::string_view view() const { return {text, length()}; }
};

}  // namespace vx
