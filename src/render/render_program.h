// vorbelix-render from its command line to its exit status.
#pragma once

namespace vx::render {

int run_render_program(int argc, const char* const* argv);

}  // namespace vx::render
