/*
 * Hands the command line to MAIN, which never returns here.
 */
#include "app/command_line.h"

int main(int argc, char** argv) { vx::app::MAIN(argc, argv); }
