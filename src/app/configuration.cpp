#include "app/configuration.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cd/player.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/dos_path.h"
#include "host/outside_file.h"
#include "host/speaker.h"

namespace vx::app {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;

namespace {

// The configuration as the scans read it: from its start, or after a UTF-8 byte-order
// mark, and never past the size the file had when it was opened.
struct Scan {
    std::FILE* file;
    std::int64_t size;
    std::int64_t left = 0;

    void from_start() {
        std::rewind(file);
        left = size;
        if (get() == 0xEF && get() == 0xBB && get() == 0xBF) return;
        std::rewind(file);
        left = size;
    }
    int get() {
        if (left <= 0) return EOF;
        --left;
        return std::fgetc(file);
    }
};

// Skips up to and including the next `wanted`; false at the end of the file.
bool skip_past(Scan& scan, char wanted) {
    for (int c = scan.get(); c != EOF; c = scan.get())
        if (c == wanted) return true;
    return false;
}

// The rest of the line, at most 79 characters with its newline; false at the end of the file.
bool read_rest_of_line(Scan& scan, FixedText<80>& into) {
    char line[80];
    std::size_t length = 0;
    while (length < sizeof line - 1) {
        const int c = scan.get();
        if (c == EOF) break;
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (length == 0) return false;
    line[length] = '\0';
    into.assign(line);
    return true;
}

// Text this program can read: no NUL anywhere and no UTF-16 byte-order mark, which is
// what a "Unicode" editor saves.
bool readable_text(Scan& scan) {
    scan.from_start();
    const int first = scan.get();
    const int second = scan.get();
    if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) return false;
    if (first == 0 || second == 0) return false;
    for (int c = scan.get(); c != EOF; c = scan.get())
        if (c == 0) return false;
    return std::ferror(scan.file) == 0;
}

// Removes the newline at the end, as the file is read in text mode (CR LF counts as one).
void remove_newline(FixedText<80>& text) {
    char* end = std::strchr(text.text, '\n');
    if (end == nullptr) return;
    if (end > text.text && end[-1] == '\r') --end;
    *end = '\0';
}

// A column's number read like atol (blanks, a sign, digits), or 0 when the line ends before it.
long column_value(const char* line, std::size_t column) {
    if (std::strlen(line) <= column) return 0;
    return std::strtol(line + column, nullptr, 10);
}

std::uint8_t component(long value) {
    const long c = value / 4;
    return static_cast<std::uint8_t>(c < 0 ? 0 : c > 63 ? 63 : c);
}

void init_palette(int n) {
    PaletteData& palette = palette_number(n);
    fill_fallback_colours(palette);
    std::FILE* file = dos_fopen(FILENAMES2[n - 1].view(), "r");
    if (file == nullptr) return;
    read_palette_file(file, palette);
    std::fclose(file);
}

}  // namespace

void fill_fallback_colours(PaletteData& palette) {
    for (RGB& entry : palette) {
        entry.r = static_cast<std::uint8_t>(std::rand() % 64);
        entry.g = static_cast<std::uint8_t>(std::rand() % 64);
        entry.b = static_cast<std::uint8_t>(std::rand() % 64);
    }
    palette[0] = {0, 0, 0};
}

void read_palette_file(std::FILE* file, PaletteData& palette) {
    char line[100] = "";
    // An empty file keeps the fallback colours; a short one repeats its last line.
    if (std::fgets(line, sizeof line, file) == nullptr) return;
    for (int i = 0; i < 256; ++i) {
        if (i > 0) std::fgets(line, sizeof line, file);
        palette[i] = {component(column_value(line, 0)), component(column_value(line, 4)),
                      component(column_value(line, 8))};
    }
}

bool scan_configuration(std::FILE* file) {
    Scan scan{file, read_limit(file)};
    if (!readable_text(scan)) return false;

    scan.from_start();
    for (int i = 0; i < 10; ++i)
        if (!skip_past(scan, '\\') || !read_rest_of_line(scan, FILENAMES[i])) return false;
    if (!skip_past(scan, '=') || !read_rest_of_line(scan, cd::DEVNAME)) return false;
    for (auto& name : FILENAMES) remove_newline(name);

    scan.from_start();
    for (int i = 0; i < 10; ++i)
        if (!skip_past(scan, '=') || !read_rest_of_line(scan, FILENAMES2[i])) return false;
    for (auto& path : FILENAMES2) remove_newline(path);
    return true;
}

void LOADFILES() {
    std::FILE* lava = dos_fopen("palettes\\lava.map", "r");
    if (lava == nullptr) {
        std::printf("Error: Can't find directory 'palettes'!\n");
        std::exit(1);
    }
    std::fclose(lava);

    bool missing = false;
    std::FILE* file = dos_fopen("vorbelix.cfg", "r", &missing);
    if (file == nullptr && missing) {
        clrscr();
        sound(800);
        delay(1000);
        nosound();
        std::printf("Error: Can't find vorbelix.cfg\n");
        std::exit(1);
    }
    const bool complete = file != nullptr && scan_configuration(file);
    if (file != nullptr) std::fclose(file);
    if (!complete) {
        std::printf(
            "Error: Can't read vorbelix.cfg! It must name ten palettes (name=palettes\\file.map) and "
            "the CD drive (cdrom=D).\n");
        std::exit(1);
    }
    PALETTE.assign(FILENAMES[0].text, 13);
}

void INITPALETTE() { init_palette(1); }
void INITPALETTE2() { init_palette(2); }
void INITPALETTE3() { init_palette(3); }
void INITPALETTE4() { init_palette(4); }
void INITPALETTE5() { init_palette(5); }
void INITPALETTE6() { init_palette(6); }
void INITPALETTE7() { init_palette(7); }
void INITPALETTE8() { init_palette(8); }
void INITPALETTE9() { init_palette(9); }
void INITPALETTE10() { init_palette(10); }

}  // namespace vx::app
