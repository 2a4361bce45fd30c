// The configuration file "vorbelix.cfg" (ten palettes and the CD drive) and the ten
// palette files it names.
#pragma once

#include <cstdio>

#include "kit/kit.h"

namespace vx::app {

// Reads the configuration, or ends the program with status 1 and a message.
void LOADFILES();

// The ten palettes from the files the configuration names, each starting from fixed
// pseudo-random colours with a black entry 0 that stay when its file cannot be read.
void INITPALETTE();
void INITPALETTE2();
void INITPALETTE3();
void INITPALETTE4();
void INITPALETTE5();
void INITPALETTE6();
void INITPALETTE7();
void INITPALETTE8();
void INITPALETTE9();
void INITPALETTE10();

// The scans of the configuration on an open file: false when the file ends before the
// ten palettes and the drive are found, when it holds text in another encoding (NUL
// bytes, a UTF-16 byte-order mark; a UTF-8 one is skipped) or when it is no regular file.
bool scan_configuration(std::FILE* file);

// One palette from an open palette file (256 lines of three numbers in the columns 0,
// 4 and 8, each divided by 4), over the colours already in `palette`.
void read_palette_file(std::FILE* file, kit::PaletteData& palette);

// The pseudo-random fallback colours, drawn from the one unseeded sequence.
void fill_fallback_colours(kit::PaletteData& palette);

}  // namespace vx::app
