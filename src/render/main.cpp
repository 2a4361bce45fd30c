/*
 * Hands the command line to run_render_program and returns its exit status.
 */
#include "render/render_program.h"

int main(int argc, char** argv) { return vx::render::run_render_program(argc, argv); }
