// What went wrong, as the one line the program says on standard error, and the exit
// status it ends with: 2 for input it cannot take, 1 for a file it could not write or
// the memory it could not have for one.
#pragma once

#include <string>
#include <utility>

namespace vx::render {

inline constexpr int status_bad_input = 2;
inline constexpr int status_write_failed = 1;
inline constexpr int status_short_of_memory = 1;

struct Problem {
    int status = 0;  // 0: nothing went wrong
    std::string message;
    explicit operator bool() const { return status != 0; }
};

inline Problem bad_input(std::string message) { return {status_bad_input, std::move(message)}; }
inline Problem write_failed(std::string message) { return {status_write_failed, std::move(message)}; }
inline Problem short_of_memory(std::string message) { return {status_short_of_memory, std::move(message)}; }

}  // namespace vx::render
