// The slow, plain way for the tests: every pixel of a view iterated on its own in
// high precision, by the formulas as the explorer writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deep/deep.h"

namespace vx::deep::testing {

// A view from decimal texts, each checked as it is read.
View make_view(int fractaltype, const std::string& p, const std::string& q, const std::string& zoom, double iter,
               int width = 48, int height = 36);

// Counts of every pixel (0 at the cap), row after row, with `extra_bits` more than
// the deep path's own precision.
std::vector<std::uint32_t> direct_counts(const View& view, int extra_bits = 96);

// The count of one point c = (cx, cy) given as decimal text.
std::uint32_t direct_count(int fractaltype, const std::string& cx, const std::string& cy, double iter, long bits);

struct Agreement {
    long differing = 0;
    long total = 0;
    bool touching = false;  // two differing pixels are neighbours (across, down or diagonal)
    int distinct = 0;       // colour indexes in the direct picture
    std::string where;      // the first differing pixels, for the message
};
// Colour indexes of counts, by the explorer's rule.
std::vector<std::uint8_t> indexes_of(const std::vector<std::uint32_t>& counts);
// Compares two pictures of colour indexes; `reference` is the one taken as right.
Agreement compare_indexes(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& reference,
                          int width, int height);

}  // namespace vx::deep::testing
