// What the location and animation fuzz targets both hold of what the TOML readers give.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "fuzz_support.h"
#include "render/deep_view.h"
#include "render/problem.h"
#include "render/view.h"

namespace vx::fuzz {

// A refused file: bad input, one line, the file named first.
inline void check_problem(const render::Problem& problem, const char* file_name) {
    check(problem.status == render::status_bad_input, "a refused file is bad input");
    check(problem.message.rfind(file_name, 0) == 0, "the message names the file");
    check(problem.message.find('\n') == std::string::npos, "the message is one line");
}

// A view read from a file: a formula 1..5 and every value valid (a zoom past the doubles
// is valid for the deep path, as its text says).
inline void check_view(const render::View& view) {
    check(view.formula >= 1 && view.formula <= 5, "a formula 1..5");
    const std::pair<const char*, double> values[] = {{"p", view.p.value},
                                                     {"q", view.q.value},
                                                     {"zoom", view.zoom.value},
                                                     {"iter", view.iter.value},
                                                     {"x", view.x.value}};
    std::string why;
    for (const auto& [key, value] : values)
        check(!render::view_value_problem(key, value) ||
                  (std::string_view(key) == "zoom" && render::read_view_number(key, view.zoom.text, why)),
              "every value valid");
}

}  // namespace vx::fuzz
