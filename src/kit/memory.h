// Room for the large texts of file bytes, from an allocation that says when it cannot be
// had: a picture too large for the memory ends in a message, not in an abort.
#pragma once

#include <cstddef>
#include <new>
#include <string>

namespace vx::kit {

// Room for `count` bytes in `text`; false, `text` unchanged, when the memory cannot be had.
// (std::string has no allocation that does not throw: this is the one place that catches.)
inline bool try_reserve(std::string& text, std::size_t count) {
    try {
        text.reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vx::kit
