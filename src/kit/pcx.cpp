#include "kit/pcx.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kit/memory.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::kit {

namespace {

constexpr int header_size = 128;
constexpr int palette_marker = 12;
constexpr int palette_bytes = 768;
constexpr int max_run = 63;

std::uint16_t get_u16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

void put_u16(std::string& out, std::size_t at, int value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

ParallelFor parallel_for;

// One run of `count` equal bytes as at most 63 at a time; a single byte below 0xC0
// stands for itself. The byte after the last one written may be overwritten too.
inline char* put_run(char* out, std::uint8_t value, int count) {
    for (; count > max_run; count -= max_run) {
        out[0] = static_cast<char>(0xC0 | max_run);
        out[1] = static_cast<char>(value);
        out += 2;
    }
    const bool alone = count == 1 && value < 0xC0;
    out[0] = static_cast<char>(alone ? value : 0xC0 | count);
    out[1] = static_cast<char>(value);
    return out + (alone ? 1 : 2);
}

// One row, padded with 0 to `bytes_per_line`, as runs of at most 63 equal bytes (a single
// byte below 0xC0 stands for itself); at most two bytes per pixel, written from `out` on.
// A run ends where the next pixel differs: those places are found many pixels at a time.
char* encode_row(const std::uint8_t* line, int width, int bytes_per_line, char* out) {
    int start = 0;  // of the run being measured
    const auto runs_end_after = [&](int x, std::uint64_t differs) {
        // Bit i: pixel x + i differs from the one after it.
        for (; differs != 0; differs &= differs - 1) {
            const int end = x + __builtin_ctzll(differs) + 1;
            out = put_run(out, line[start], end - start);
            start = end;
        }
    };
    int x = 0;
#if defined(__SSE2__)
    const auto differs16 = [&](int at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at + 1));
        return static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)) & 0xFFFF);
    };
    for (; x + 65 <= width; x += 64)
        runs_end_after(x, differs16(x) | differs16(x + 16) << 16 | differs16(x + 32) << 32 | differs16(x + 48) << 48);
    for (; x + 17 <= width; x += 16) runs_end_after(x, differs16(x));
#endif
    for (; x + 1 < width; ++x)
        if (line[x] != line[x + 1]) runs_end_after(x, 1);
    // The last run; the padding 0 of an odd width joins a run of zeros that ends the row.
    const std::uint8_t value = line[start];
    int count = width - start;
    bool pad = bytes_per_line > width;
    const int last_piece = count - (count - 1) / max_run * max_run;
    if (pad && value == 0 && last_piece < max_run) {
        ++count;
        pad = false;
    }
    out = put_run(out, value, count);
    if (pad) *out++ = 0;
    return out;
}

// The marker and 768 bytes at the stream's current position.
bool read_palette_here(std::FILE* file, PaletteData& palette) {
    std::array<std::uint8_t, 1 + palette_bytes> bytes{};
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
    if (bytes[0] != palette_marker) return false;
    for (int i = 0; i < 256; ++i) {
        palette[i] = RGB{bytes[1 + 3 * i], bytes[2 + 3 * i], bytes[3 + 3 * i]};
    }
    return true;
}

// The palette right after the image data, or else the last 769 bytes of the file (some
// writers leave padding between the two). It is never looked for inside the image data.
bool find_palette(std::FILE* file, long data_end, PaletteData& palette) {
    if (read_palette_here(file, palette)) return true;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    const long tail = size - (1 + palette_bytes);
    if (size < 0 || tail <= data_end) return false;
    if (std::fseek(file, tail, SEEK_SET) != 0) return false;
    return read_palette_here(file, palette);
}

// One row's bytes_per_line bytes; runs must end inside the row.
bool decode_row(std::FILE* file, std::vector<std::uint8_t>& row, long& consumed) {
    const std::size_t length = row.size();
    std::size_t x = 0;
    while (x < length) {
        const int byte = std::getc(file);
        if (byte == EOF) return false;
        ++consumed;
        if (byte < 0xC0) {
            row[x++] = static_cast<std::uint8_t>(byte);
            continue;
        }
        const std::size_t count = static_cast<std::size_t>(byte & 0x3F);
        const int value = std::getc(file);
        if (value == EOF) return false;
        ++consumed;
        if (count > length - x) return false;
        std::memset(row.data() + x, value, count);
        x += count;
    }
    return true;
}

}  // namespace

bool read_pcx(std::FILE* file, PcxInfo& info, PaletteData& palette, const PcxRowSink& sink) {
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_SET);  // a stream that cannot seek is read from where it is

    std::array<std::uint8_t, header_size> header{};
    if (std::fread(header.data(), 1, header.size(), file) != header.size()) return false;
    if (header[0] != 10 || header[1] != 5 || header[2] != 1 || header[3] != 8 || header[65] != 1) {
        return false;
    }
    const int xmin = get_u16(&header[4]);
    const int ymin = get_u16(&header[6]);
    const int xmax = get_u16(&header[8]);
    const int ymax = get_u16(&header[10]);
    const int bytes_per_line = get_u16(&header[66]);
    if (xmax < xmin || ymax < ymin) return false;
    const int width = xmax - xmin + 1;
    const int height = ymax - ymin + 1;
    if (bytes_per_line == 0 || bytes_per_line < width) return false;

    info.width = width;
    info.height = height;
    info.bytes_per_line = bytes_per_line;

    std::vector<std::uint8_t> row(static_cast<std::size_t>(bytes_per_line));
    long consumed = header_size;
    for (int y = 0; y < height; ++y) {
        if (!decode_row(file, row, consumed)) return false;
        if (sink) sink(y, std::span<const std::uint8_t>(row.data(), static_cast<std::size_t>(width)));
    }

    PaletteData found{};
    if (!find_palette(file, consumed, found)) return false;
    palette = found;
    return true;
}

void spread_pcx_encoding(ParallelFor runner) { parallel_for = std::move(runner); }

std::string encode_pcx(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                       const PaletteData& palette) {
    return encode_pcx_with(parallel_for, pixels, width, height, stride, palette);
}

std::string encode_pcx_with(const ParallelFor& spread, const std::uint8_t* pixels, int width, int height,
                            std::ptrdiff_t stride, const PaletteData& palette) {
    // The header holds xmax = width-1 and an even bytes-per-line in 16 bits.
    if (pixels == nullptr || width < 1 || width > 65534 || height < 1 || height > 65536) {
        return {};
    }
    const int bytes_per_line = width + (width & 1);

    std::string out(header_size, '\0');
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put_u16(out, 8, width - 1);
    put_u16(out, 10, height - 1);
    put_u16(out, 12, 72);
    put_u16(out, 14, 72);
    // Readers that only know 16 colours get the first 16 entries.
    for (int i = 0; i < 16; ++i) {
        out[16 + 3 * i] = static_cast<char>((palette[i].r & 63) * 4);
        out[17 + 3 * i] = static_cast<char>((palette[i].g & 63) * 4);
        out[18 + 3 * i] = static_cast<char>((palette[i].b & 63) * 4);
    }
    out[65] = 1;
    put_u16(out, 66, bytes_per_line);
    put_u16(out, 68, 1);
    put_u16(out, 70, std::min(width, 65535));
    put_u16(out, 72, std::min(height, 65535));

    // Rows in bands, each band coded on its own into a buffer of its worst size (left
    // unfilled: only what the runs take is touched); runs never cross a row.
    const int bands = std::min(height, spread ? 64 : 1);
    struct Band {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    std::vector<Band> coded(static_cast<std::size_t>(bands > 1 ? bands : 0));
    const auto worst_size = [&](int rows) {
        return static_cast<std::size_t>(rows) * 2 * static_cast<std::size_t>(bytes_per_line);
    };
    const auto code_rows = [&](int first, int last, char* end) {
        for (int y = first; y < last; ++y) end = encode_row(pixels + y * stride, width, bytes_per_line, end);
        return end;
    };
    // The buffers come from allocations that do not throw (the bands are coded on the
    // pool's workers): without their memory there is no file.
    std::atomic<bool> short_of_memory{false};
    const auto code_band = [&](int band) {
        const int first = static_cast<int>(static_cast<long>(height) * band / bands);
        const int last = static_cast<int>(static_cast<long>(height) * (band + 1) / bands);
        Band& text = coded[static_cast<std::size_t>(band)];
        text.bytes.reset(new (std::nothrow) char[worst_size(last - first)]);
        if (!text.bytes) {
            short_of_memory.store(true);
            return;
        }
        text.size = static_cast<std::size_t>(code_rows(first, last, text.bytes.get()) - text.bytes.get());
    };
    const char* whole = nullptr;  // the code of all rows, coded at once
    std::size_t whole_size = 0;
    if (bands > 1) {
        spread(bands, code_band);
        if (short_of_memory.load()) return {};
    } else {
        // Into memory this thread keeps for its next picture: an animation's writer
        // codes frame after frame without touching fresh pages.
        thread_local std::unique_ptr<char[]> scratch;
        thread_local std::size_t scratch_size = 0;
        if (scratch_size < worst_size(height)) {
            scratch.reset();
            scratch_size = 0;
            scratch.reset(new (std::nothrow) char[worst_size(height)]);
            if (!scratch) return {};
            scratch_size = worst_size(height);
        }
        whole = scratch.get();
        whole_size = static_cast<std::size_t>(code_rows(0, height, scratch.get()) - whole);
    }
    std::size_t size = out.size() + 1 + palette_bytes + whole_size;
    for (const Band& text : coded) size += text.size;
    if (!try_reserve(out, size)) return {};
    if (whole != nullptr) out.append(whole, whole_size);
    for (const Band& text : coded) out.append(text.bytes.get(), text.size);

    out.push_back(static_cast<char>(palette_marker));
    for (const RGB& entry : palette) {
        out.push_back(static_cast<char>((entry.r & 63) * 4));
        out.push_back(static_cast<char>((entry.g & 63) * 4));
        out.push_back(static_cast<char>((entry.b & 63) * 4));
    }
    return out;
}

}  // namespace vx::kit
