// Writes the generated seed inputs of the fuzz targets into OUT/<target>/: pictures by our
// own PCX writer and a few made by hand around the reader's edges, input scripts with
// every step, and settings. The shipped palettes and configuration are copied by
// make_seeds.sh.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "host/host.h"
#include "kit/kit.h"
#include "render/location.h"
#include "render/png.h"

namespace {

namespace fs = std::filesystem;
using namespace vx::kit;
using namespace vx::host;

bool failed = false;

void write_seed(const fs::path& dir, const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
        failed = true;
    }
    if (out != nullptr && std::fclose(out) != 0) failed = true;
}

PaletteData test_palette() {
    PaletteData palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 7) & 63),
                      static_cast<std::uint8_t>(63 - (i & 63))};
    return palette;
}

std::string picture(int width, int height, const std::vector<std::uint8_t>& pixels) {
    return encode_pcx(pixels.data(), width, height, width, test_palette());
}

// A long run of 0xC5, then values from 0xC0 up: every pixel needs a run byte, long or short.
std::vector<std::uint8_t> high_values(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint8_t>(x < 20 ? 0xC5 : 0xC0 + (x + y) % 64));
    return pixels;
}

// A header of our own for a picture at (xmin, ymin) and the rows as given, for layouts
// our writer never makes (odd bytes per line, an offset origin).
std::string hand_made(int xmin, int ymin, int width, int height, int bytes_per_line, const std::string& rows) {
    std::string out(128, '\0');
    const auto put = [&](int at, int value) {
        out[at] = static_cast<char>(value & 0xFF);
        out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put(4, xmin);
    put(6, ymin);
    put(8, xmin + width - 1);
    put(10, ymin + height - 1);
    put(12, 3);  // the fuzz target draws at these two, here (3, 2)
    put(14, 2);
    out[65] = 1;
    put(66, bytes_per_line);
    put(68, 1);
    out += rows;
    out += '\x0C';
    for (int i = 0; i < 768; ++i) out += static_cast<char>((i * 5) & 0xFF);
    return out;
}

// Literal bytes below 0xC0, one-pixel runs for the rest.
std::string literal_row(const std::vector<std::uint8_t>& row) {
    std::string out;
    for (const std::uint8_t value : row) {
        if (value >= 0xC0) out += '\xC1';
        out += static_cast<char>(value);
    }
    return out;
}

void pcx_seeds(const fs::path& dir) {
    write_seed(dir, "1x1.pcx", picture(1, 1, {0xC7}));
    std::vector<std::uint8_t> p7x5;
    for (int i = 0; i < 35; ++i) p7x5.push_back(static_cast<std::uint8_t>(i * 37));
    write_seed(dir, "7x5.pcx", picture(7, 5, p7x5));
    std::vector<std::uint8_t> p8x3(24, 4);
    p8x3[5] = 0xFF;
    write_seed(dir, "8x3.pcx", picture(8, 3, p8x3));
    write_seed(dir, "33x17.pcx", picture(33, 17, high_values(33, 17)));
    // Rows longer than one run holds (63), split across run bytes.
    write_seed(dir, "130x2.pcx", picture(130, 2, std::vector<std::uint8_t>(260, 0xC3)));

    // Odd bytes per line: 5 pixels in rows of 7 bytes.
    std::string rows;
    for (int y = 0; y < 3; ++y) rows += literal_row({1, 2, 0xC0, 0xFE, 5, 0, 0});
    write_seed(dir, "odd-bytes-per-line.pcx", hand_made(0, 0, 5, 3, 7, rows));
    // A picture whose corner is not at (0, 0); one run fills each row.
    write_seed(dir, "origin-10-20.pcx", hand_made(10, 20, 6, 2, 6, "\xC6\x09\xC6\xC9"));

    // Padding between the image data and the palette: found at the end of the file.
    std::string padded = picture(7, 5, p7x5);
    padded.insert(padded.size() - 769, std::string(37, '\0'));
    write_seed(dir, "palette-after-padding.pcx", padded);
    // A run that would cross into the next row, and a file cut inside its palette: both refused.
    write_seed(dir, "run-across-rows.pcx", hand_made(0, 0, 4, 2, 4, "\xC6\x01\x02\x03"));
    std::string cut = picture(8, 3, p8x3);
    cut.resize(cut.size() - 100);
    write_seed(dir, "cut-palette.pcx", cut);
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string dotted(int parts) { return repeat("a.", parts - 1) + "a"; }

// Pictures with a view record, in the PCX header or as a PNG's location text.
void view_record_seeds(const fs::path& dir) {
    std::vector<std::uint8_t> p7x5;
    for (int i = 0; i < 35; ++i) p7x5.push_back(static_cast<std::uint8_t>(i * 37));
    const ViewRecord views[] = {{1, 0.0, 0.0, 1.0, 50.0, 1.0, false},
                                {2, -0.743643887037151, 0.131825904205330, 2e13, 1e9, 3.5, true},
                                {5, 1e300, -5e-324, 1e-300, 1.0, 100.0, false}};
    int n = 0;
    for (const ViewRecord& view : views) {
        std::string pcx = picture(7, 5, p7x5);
        put_view_record(pcx, view);
        write_seed(dir, "record-" + std::to_string(n) + ".pcx", pcx);
        vx::render::Location location{vx::render::view_of(view), {}};
        if (n == 1) location.palette.colours = test_palette();
        write_seed(dir, "record-" + std::to_string(n) + ".png",
                   vx::render::encode_png(p7x5.data(), 7, 5, test_palette(), vx::render::location_text(location, "")));
        ++n;
    }
    write_seed(dir, "no-record.pcx", picture(7, 5, p7x5));
    // A view text nested too deep for toml++, as in deep_toml_seeds.
    write_seed(dir, "deep-text.png",
               vx::render::encode_png(p7x5.data(), 7, 5, test_palette(), "[" + dotted(50'000) + "]\n"));
}

// Location and animation files nested as deep as toml++ ran out of stack at (30 800 key
// parts on an 8 MB stack, 104 700 inside an inline table; nested tables and arrays on
// small thread stacks), in every form it nests: the readers refuse them before parsing.
void deep_toml_seeds(const fs::path& dir) {
    write_seed(dir, "deep-header.toml", "zoom = 2\n[" + dotted(50'000) + "]\np = 1\n");
    write_seed(dir, "deep-table-array.toml", "[[" + dotted(50'000) + "]]\n");
    write_seed(dir, "deep-key.toml", repeat("\"a\".'b' . c.", 12'000) + "d = 1\n");
    write_seed(dir, "deep-inline-key.toml", "start = { " + dotted(120'000) + " = 1 }\n");
    write_seed(dir, "deep-inline-tables.toml", "start = " + repeat("{ a = ", 250) + "1" + repeat(" }", 250) + "\n");
    write_seed(dir, "deep-arrays.toml", "palette = " + repeat("[", 250) + repeat("]", 250) + "\n");
}

void script_seeds(const fs::path& dir) {
    write_seed(dir, "keys.txt",
               "# every key form\n"
               "key a\nkey esc\nkey enter\nkey space\nkey backspace\nkey tab\nkey #200\nkey #0\n"
               "type Hello, world  with blanks\n");
    write_seed(dir, "pointer.txt",
               "move 10 20\npress\npress right\npress both\nrelease\n"
               "click 639 479\nclick -5 100000 right\nclick 1 1 both\n");
    write_seed(dir, "waits.txt", "\n   \n\twait 0\nwait 1000000000\nidle\nidle 5\r\nshot shot.pcx\n");
    write_seed(dir, "refused.txt", "key a\nmove 1\n");
}

void settings_seeds(const fs::path& dir) {
    // First byte '0' (even): the machine; '1' (odd): the CD drive.
    const char* machine[] = {"vga=0 mouse=0 cpu=386 mem=512 xms=1022 handles=4", "mousever=8.20",
                             "mousetype=2\tirq=5 vga=7", "cpu=-1", "mem=99999999999"};
    const char* cdrom[] = {"sim:1-12", "sim:99-99", "sim:0-3", "none", "/dev/cdrom", ""};
    int n = 0;
    for (const char* text : machine) write_seed(dir, "machine-" + std::to_string(n++), std::string("0") + text);
    n = 0;
    for (const char* text : cdrom) write_seed(dir, "cdrom-" + std::to_string(n++), std::string("1") + text);
}

// Tone records: byte 0 the rate, four bytes the start, then (hertz, step) records.
void tone_record_seeds(const fs::path& dir) {
    const auto record = [](std::string& bytes, unsigned hertz, std::int32_t step) {
        bytes += static_cast<char>(hertz & 0xFF);
        bytes += static_cast<char>((hertz >> 8) & 0xFF);
        const auto u = static_cast<std::uint32_t>(step);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
    };
    const std::string start44 = std::string("\x03", 1) + std::string(4, '\0');
    // The click: 800 Hz for 100 ms, then silence, ending a moment later.
    std::string beep = start44;
    record(beep, 800, 0);
    record(beep, 0, 100'000);
    record(beep, 0, 50'000);
    write_seed(dir, "beep", beep);
    // A picture drawn with sound: a tone a pixel, 30 microseconds each, some too high to hear.
    std::string pixels = start44;
    for (unsigned i = 0; i < 400; ++i) record(pixels, (i * 977) % 40000 + 100, 30);
    record(pixels, 0, 30);
    write_seed(dir, "pixels", pixels);
    // Out of order and past both ends of the clock.
    std::string wild = std::string("\x05\xff\xff\xff\x7f", 5);
    record(wild, 440, -1'000'000);
    record(wild, 1000, 20'000);
    record(wild, 0, std::numeric_limits<std::int32_t>::max());
    record(wild, 300, std::numeric_limits<std::int32_t>::min());
    write_seed(dir, "wild", wild);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    const struct {
        const char* target;
        void (*make)(const fs::path&);
    } makers[] = {{"fuzz_pcx", pcx_seeds},
                  {"fuzz_script", script_seeds},
                  {"fuzz_settings", settings_seeds},
                  {"fuzz_tone_record", tone_record_seeds},
                  {"fuzz_view_record", view_record_seeds},
                  {"fuzz_location", deep_toml_seeds},
                  {"fuzz_animation", deep_toml_seeds}};
    for (const auto& maker : makers) {
        std::error_code ec;
        fs::create_directories(out / maker.target, ec);
        if (ec) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot make %s\n", (out / maker.target).c_str());
            return 1;
        }
        maker.make(out / maker.target);
    }
    return failed ? 1 : 0;
}
