// Names the user typed or gave, made safe to repeat in a message: what a terminal
// would act on is shown as an escape instead.
#pragma once

#include <string>
#include <string_view>

namespace vx::host {

// `text` with every control byte (0..31 and 127) and every byte that is not part of
// valid UTF-8 written as \xNN, and a backslash as \\; a NUL does not end it.
std::string printable(std::string_view text);

}  // namespace vx::host
