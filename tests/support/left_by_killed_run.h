// The hidden file that a run killed while writing a file leaves beside it.
#pragma once

#include <string>

#include "host/atomic_file.h"

namespace vx::testing {

// A pid no process can have (the kernel's pid_max is at most this, and pids stay below
// it): the run that wrote the file has certainly ended, however busy the machine.
constexpr long ended_run = 4194304;

// The temporary file's name for `name` of a writer that has ended.
inline std::string left_by_killed_run(const std::string& name, const char* random = "Q7w2Ex") {
    return host::temporary_name_start(name, ended_run) + random;
}

}  // namespace vx::testing
