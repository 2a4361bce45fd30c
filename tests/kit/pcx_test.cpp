/*
 * Checks encode_pcx and read_pcx against hand-computed bytes, a plain reference coder, round trips
 * and hand-built files. Bytes reach the reader in two ways: decode writes them to a temporary file
 * and keeps the rows handed to the sink, while decode_counting serves them from memory and tallies
 * the reads. The Refusals and AcceptedVariants tests describe their files as Crafted values, which
 * build turns into a header followed by row data and a tail. Palettes made from a formula or a
 * seed let a wrong entry or a wrongly chosen palette show up.
 */
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vx::kit {
namespace {

using Bytes = std::vector<std::uint8_t>;

// unique_ptr calls its deleter only for a non-null pointer, so a FilePtr left empty by a failed
// open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Returns null when no temporary file can be made, which callers have to check. The rewind puts
// the reader at the first byte and is also what the C library requires between writing a stream
// and reading it.
FilePtr file_with(const std::string& bytes) {
    FilePtr file(std::tmpfile());
    if (file && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    if (file) std::rewind(file.get());
    return file;
}

// `ok` starts false, so a stream that could not be opened looks like a refused file.
struct Decoded {
    bool ok = false;
    PcxInfo info;
    PaletteData palette{};
    std::vector<Bytes> rows;
};

// The sink copies each row out of its span, so the rows outlive the buffer the reader used.
// Comparing y with the number of rows already kept demands the order 0, 1, 2 and so on, with no
// gap and no repeat.
Decoded decode(const std::string& bytes) {
    Decoded result;
    FilePtr file = file_with(bytes);
    EXPECT_TRUE(file);
    if (!file) return result;
    result.ok = read_pcx(file.get(), result.info, result.palette, [&](int y, std::span<const std::uint8_t> row) {
        EXPECT_EQ(y, static_cast<int>(result.rows.size()));
        result.rows.emplace_back(row.begin(), row.end());
    });
    return result;
}

// What a decoding cost: rows delivered, and the reads the decoder asked of its file (one
// call per byte or block, the stream being unbuffered).
struct Work {
    bool ok = false;
    long rows = 0;
    long read_calls = 0;
    long bytes_read = 0;
};

// The cookie behind the counting stream. `at` stays within 0 and bytes.size(), which the
// subtraction in the read callback relies on, and `work` is borrowed from the caller.
struct CountedFile {
    std::string bytes;
    std::size_t at = 0;
    Work* work;
};

// `work` and `counted` are declared before the stream, so the stream is closed first, while its
// cookie still exists.
Work decode_counting(const std::string& bytes) {
    Work work;
    CountedFile counted{bytes, 0, &work};
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto& file = *static_cast<CountedFile*>(cookie);
        // Counted before the size is known, so a call that finds the end of the file and returns 0
        // counts as well.
        ++file.work->read_calls;
        const std::size_t n = std::min(size, file.bytes.size() - file.at);
        std::copy_n(file.bytes.data() + file.at, n, buffer);
        file.at += n;
        file.work->bytes_read += static_cast<long>(n);
        return static_cast<ssize_t>(n);
    };
    // The offset goes both ways: it arrives relative to `whence` and must leave as the resulting
    // absolute position. On a 901-byte file, a seek of -769 from the end gives 901 - 769 = 132.
    io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        auto& file = *static_cast<CountedFile*>(cookie);
        const off64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<off64_t>(file.at)
                                                  : static_cast<off64_t>(file.bytes.size());
        const off64_t to = base + *offset;
        if (to < 0) return -1;
        // A position past the end is held at the size, so the next read yields 0 bytes instead of
        // letting the unsigned size - at wrap around.
        file.at = std::min(static_cast<std::size_t>(to), file.bytes.size());
        *offset = to;
        return 0;
    };
    FilePtr file(fopencookie(&counted, "rb", io));
    EXPECT_TRUE(file);
    if (!file) return work;
    // Must come before the first read. With a buffer, stdio would fetch ahead in large blocks and
    // the counts would describe stdio rather than the decoder.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    PcxInfo info;
    PaletteData palette{};
    work.ok = read_pcx(file.get(), info, palette, [&](int, std::span<const std::uint8_t>) { ++work.rows; });
    return work;
}

// Components stay within 0 to 63. Entry 1 is {1, 7, 62}; the three channels follow different
// formulas, so swapped channels are noticed.
PaletteData formula_palette() {
    PaletteData palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i] = RGB{static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 7) % 64),
                         static_cast<std::uint8_t>(63 - i % 64)};
    }
    return palette;
}

// A hand-made file: header fields as given, raw row data, then whatever follows it.
struct Crafted {
    // The defaults describe a 1x1 picture, as the maximum coordinates are inclusive. Designated
    // initializers in AcceptedVariants have to follow the order of declaration here.
    int maker = 10, version = 5, encoding = 1, bits = 8, planes = 1;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytes_per_line = 2;
    std::string data;
    std::string tail;
};

// The marker byte 12 and 768 colour bytes that count up from the seed and wrap at 256. With seed
// 99, entry 0 is 99, 100, 101; with seed 0, entry 85 is 255, 0, 1.
std::string stored_palette(std::uint8_t seed) {
    std::string out(1, '\x0c');
    for (int i = 0; i < 768; ++i) out.push_back(static_cast<char>((i + seed) & 0xFF));
    return out;
}

// Writes the fields as given, without checking them, so that impossible headers can be made. Bytes
// not set here stay 0.
std::string build(const Crafted& c) {
    std::string out(128, '\0');
    // Low byte first, keeping the lower 16 bits: 65534 is stored as FE FF.
    auto u16 = [&](int at, int value) {
        out[at] = static_cast<char>(value & 0xFF);
        out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    out[0] = static_cast<char>(c.maker);
    out[1] = static_cast<char>(c.version);
    out[2] = static_cast<char>(c.encoding);
    out[3] = static_cast<char>(c.bits);
    u16(4, c.xmin);
    u16(6, c.ymin);
    u16(8, c.xmax);
    u16(10, c.ymax);
    out[65] = static_cast<char>(c.planes);
    u16(66, c.bytes_per_line);
    u16(68, 1);
    return out + c.data + c.tail;
}

// Expects the stored bytes unscaled, at their full 8 bits. A failed ASSERT leaves only this
// helper, not the test that called it.
void expect_palette(const PaletteData& palette, std::uint8_t seed) {
    for (int i = 0; i < 256; ++i) {
        const RGB want{static_cast<std::uint8_t>((3 * i + seed) & 0xFF),
                       static_cast<std::uint8_t>((3 * i + 1 + seed) & 0xFF),
                       static_cast<std::uint8_t>((3 * i + 2 + seed) & 0xFF)};
        ASSERT_EQ(palette[i], want) << "entry " << i;
    }
}

TEST(PcxEncode, HeaderFields) {
    const Bytes pixels(7 * 3, 1);
    const std::string file = encode_pcx(pixels.data(), 7, 3, 7, formula_palette());
    // An ASSERT, because the fixed offsets read below need at least a whole header and palette.
    ASSERT_GE(file.size(), 128u + 769u);
    const auto byte = [&](int at) { return static_cast<std::uint8_t>(file[at]); };
    const auto u16 = [&](int at) { return byte(at) | (byte(at + 1) << 8); };
    EXPECT_EQ(byte(0), 10);
    EXPECT_EQ(byte(1), 5);
    EXPECT_EQ(byte(2), 1);
    EXPECT_EQ(byte(3), 8);
    EXPECT_EQ(u16(4), 0);
    EXPECT_EQ(u16(6), 0);
    // The header holds the last column and row, not the size: 7 wide gives 6, and 3 high gives 2
    // below.
    EXPECT_EQ(u16(8), 6);
    EXPECT_EQ(u16(10), 2);
    EXPECT_EQ(byte(64), 0);
    EXPECT_EQ(byte(65), 1);
    // Seven pixels are padded to an even 8 bytes per line.
    EXPECT_EQ(u16(66), 8);
    EXPECT_EQ(u16(68), 1);
    for (int at = 74; at < 128; ++at) EXPECT_EQ(byte(at), 0) << "byte " << at;
    EXPECT_EQ(byte(static_cast<int>(file.size()) - 769), 12);
}

// Exact row coding of one-row pictures: runs stop at 63 and at the row's end, the pad
// byte joins the row, and bytes >= 0xC0 always go as a run.
// `count` values from `first` on, one each.
Bytes counting(int first, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A byte of 0xC0 or more announces a run whose length is in its low six bits, so a lone pixel that
// high needs a run of one: C1 C0. Lower lone pixels stand for themselves.
TEST(PcxEncode, RowCoding) {
    struct Case {
        const char* name;
        Bytes row;
        Bytes coded;
    };
    const Bytes run63(63, 5);
    Bytes run64(64, 5);
    Bytes run127(127, 0xC7);
    // In "64 run" the first 63 pixels become FF 05 and the last is a bare 05. The 127 high pixels
    // split into 63 + 63 + 1, then the pad follows as 0. In the fifteen-literals case the two 16s
    // are at positions 15 and 16, so the pair straddles a boundary between groups of sixteen.
    const std::vector<Case> cases = {
        {"width 1 literal + pad", {7}, {7, 0}},
        {"width 1 high byte", {0xC0}, {0xC1, 0xC0, 0}},
        {"pad joins a zero run", {0, 0, 0}, {0xC4, 0}},
        {"literals", {1, 2, 0xBF, 4}, {1, 2, 0xBF, 4}},
        {"high bytes", {0xC0, 0xFF}, {0xC1, 0xC0, 0xC1, 0xFF}},
        {"pair", {9, 9}, {0xC2, 9}},
        {"63 run", run63, {0xFF, 5, 0}},
        {"64 run", run64, {0xFF, 5, 5}},
        {"127 high run + pad", run127, {0xFF, 0xC7, 0xFF, 0xC7, 0xC1, 0xC7, 0}},
        {"63 zeros + pad", Bytes(63, 0), {0xFF, 0, 0}},
        {"long literals", counting(1, 40), counting(1, 40)},
        {"a pair after fifteen literals", joined({counting(1, 16), {16}, counting(17, 4)}),
         joined({counting(1, 15), {0xC2, 16}, counting(17, 4), {0}})},
        {"a high byte among literals", joined({counting(1, 10), {0xC5}, counting(11, 20)}),
         joined({counting(1, 10), {0xC1, 0xC5}, counting(11, 20), {0}})},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(c.row.size());
        const std::string file = encode_pcx(c.row.data(), width, 1, width, PaletteData{});
        // Stops here on a wrong size, so the slice between the 128-byte header and the 769-byte
        // palette below is known to be well formed.
        ASSERT_EQ(file.size(), 128 + c.coded.size() + 769) << c.name;
        const Bytes coded(file.begin() + 128, file.end() - 769);
        EXPECT_EQ(coded, c.coded) << c.name;
    }
}

// The row coding as the format states it, one byte at a time.
Bytes plainly_coded(const Bytes& row) {
    Bytes padded = row;
    if (padded.size() % 2 != 0) padded.push_back(0);
    Bytes coded;
    // Each turn takes the longest stretch of equal bytes, ending at a different byte, at the row's
    // end or at 63, the most that six bits hold (0xC0 | 63 is 0xFF).
    for (std::size_t x = 0; x < padded.size();) {
        std::size_t end = x + 1;
        while (end < padded.size() && end - x < 63 && padded[end] == padded[x]) ++end;
        if (end - x > 1 || padded[x] >= 0xC0) coded.push_back(static_cast<std::uint8_t>(0xC0 | (end - x)));
        coded.push_back(padded[x]);
        x = end;
    }
    return coded;
}

// Rows of every kind of stretch (lone pixels low and high, short and long runs, zeros at
// the end of odd rows), at widths around the sixteen pixels told at once.
TEST(PcxEncode, RowsAreCodedAsTheFormatStatesIt) {
    // A fixed seed makes every run test the same rows, so a reported round can be reproduced. The
    // multiplication wraps as unsigned arithmetic; the shift drops the low bits, which repeat
    // soonest in such a generator.
    std::uint32_t seed = 12345;
    const auto random = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 400; ++round) {
        // Widths run from 1 to 40 in the first 200 rounds and from 1 to 300 afterwards, enough for
        // runs to pass the limit of 63.
        const int width = 1 + static_cast<int>(random(round < 200 ? 40 : 300));
        Bytes row;
        while (static_cast<int>(row.size()) < width) {
            // Zero is forced a quarter of the time, so that rows of odd width often end in zeros
            // that must merge with the pad.
            const std::uint8_t value = random(4) == 0 ? 0 : static_cast<std::uint8_t>(random(256));
            const std::uint32_t kind = random(3);
            // Lengths are 1, 2 to 7, or 10 to 129. The last stretch may overshoot the width and is
            // cut by the resize after the loop.
            const std::size_t length = kind == 0 ? 1 : kind == 1 ? 2 + random(6) : 10 + random(120);
            row.insert(row.end(), length, value);
        }
        row.resize(static_cast<std::size_t>(width));
        const std::string file = encode_pcx(row.data(), width, 1, width, PaletteData{});
        const Bytes coded(file.begin() + 128, file.end() - 769);
        ASSERT_EQ(coded, plainly_coded(row)) << "round " << round << ", width " << width;
    }
}

// All twelve pixels are equal and would fit one run, CC D0. Three runs of four are expected
// instead, one for each row.
TEST(PcxEncode, RunsNeverCrossRows) {
    const Bytes pixels(4 * 3, 0xD0);
    const std::string file = encode_pcx(pixels.data(), 4, 3, 4, PaletteData{});
    const Bytes coded(file.begin() + 128, file.end() - 769);
    EXPECT_EQ(coded, (Bytes{0xC4, 0xD0, 0xC4, 0xD0, 0xC4, 0xD0}));
}

// An empty string is the encoder's sign of refusal, given here for a zero width, a zero height and
// null pixels.
TEST(PcxEncode, RefusesUnrepresentableSizes) {
    const Bytes pixels(4, 0);
    EXPECT_TRUE(encode_pcx(pixels.data(), 0, 1, 0, PaletteData{}).empty());
    EXPECT_TRUE(encode_pcx(pixels.data(), 1, 0, 1, PaletteData{}).empty());
    EXPECT_TRUE(encode_pcx(nullptr, 1, 1, 1, PaletteData{}).empty());
}

TEST(PcxRoundTrip, PicturesDecodeToWhatWasEncoded) {
    struct Case {
        int width, height;
        int (*pixel)(int x, int y);
    };
    const std::vector<Case> cases = {
        {1, 1, [](int, int) { return 0xC3; }},
        {1, 5, [](int, int y) { return y * 60; }},
        {7, 5, [](int x, int y) { return (x * 37 + y * 91) & 0xFF; }},
        {8, 4, [](int x, int y) { return ((x + y) & 1) ? 0xFF : 0xC0; }},
        {63, 2, [](int, int y) { return 200 + y; }},
        {64, 2, [](int, int y) { return 10 + y; }},
        {127, 3, [](int x, int) { return x < 63 ? 0xC1 : 0xC2; }},
        {320, 200, [](int x, int y) { return y < 100 ? (x + y) & 0xFF : ((x / 70) * 61 + y) & 0xFF; }},
    };
    const PaletteData palette = formula_palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // A wider stride checks that bytes between rows are never taken as pixels.
        const int stride = c.width + 3;
        // Filled with 0x55, so the three bytes beyond each row differ from a zero pad and show up
        // if they are coded.
        Bytes pixels(static_cast<std::size_t>(stride * c.height), 0x55);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) pixels[y * stride + x] = static_cast<std::uint8_t>(c.pixel(x, y));

        const Decoded got = decode(encode_pcx(pixels.data(), c.width, c.height, stride, palette));
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.info.width, c.width);
        EXPECT_EQ(got.info.height, c.height);
        EXPECT_EQ(got.info.bytes_per_line, c.width + c.width % 2);
        ASSERT_EQ(got.rows.size(), static_cast<std::size_t>(c.height));
        for (int y = 0; y < c.height; ++y) {
            const Bytes want(pixels.begin() + y * stride, pixels.begin() + y * stride + c.width);
            ASSERT_EQ(got.rows[y], want) << "row " << y;
        }
        for (int i = 0; i < 256; ++i) {
            // The encoder scales components by four and the reader returns them as stored. The
            // largest, 63, becomes 252 and still fits a byte.
            const RGB want{static_cast<std::uint8_t>(palette[i].r * 4), static_cast<std::uint8_t>(palette[i].g * 4),
                           static_cast<std::uint8_t>(palette[i].b * 4)};
            ASSERT_EQ(got.palette[i], want) << "entry " << i;
        }
    }
}

// With no sink to call, the reader must still go through the rows to reach the palette, and fill
// in both the info and the colours.
TEST(PcxRead, EmptySinkOnlyValidates) {
    const Bytes pixels(6, 9);
    const std::string file = encode_pcx(pixels.data(), 3, 2, 3, formula_palette());
    FilePtr stream = file_with(file);
    PcxInfo info;
    PaletteData palette{};
    EXPECT_TRUE(read_pcx(stream.get(), info, palette, PcxRowSink{}));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    // Entry 1 of the formula palette is {1, 7, 62}, here times four.
    EXPECT_EQ(palette[1], (RGB{4, 28, 248}));
}

TEST(PcxRead, Refusals) {
    // A valid 2x2 picture (bytes per line 2) to break one thing at a time.
    Crafted good;
    good.xmax = 1;
    good.ymax = 1;
    // The first row is the literals 1 and 2; the second is a run of two 3s.
    good.data = "\x01\x02\xC2\x03";
    good.tail = stored_palette(0);
    // The unbroken file has to be accepted first, or the refusals below would prove nothing about
    // the one thing each changes.
    ASSERT_TRUE(decode(build(good)).ok);

    struct Case {
        const char* name;
        std::string file;
    };
    // Each change works on a fresh copy of the good file, so the faults do not add up.
    auto with = [&](auto change) {
        Crafted c = good;
        change(c);
        return build(c);
    };
    const std::string valid = build(good);
    const std::vector<Case> cases = {
        {"empty", ""},
        {"header only partly there", valid.substr(0, 127)},
        {"maker", with([](Crafted& c) { c.maker = 11; })},
        {"version", with([](Crafted& c) { c.version = 3; })},
        {"encoding", with([](Crafted& c) { c.encoding = 0; })},
        {"bits per pixel", with([](Crafted& c) { c.bits = 4; })},
        {"planes", with([](Crafted& c) { c.planes = 3; })},
        {"xmax < xmin", with([](Crafted& c) { c.xmin = 2; })},
        {"ymax < ymin", with([](Crafted& c) { c.ymin = 2; })},
        {"bytes per line 0", with([](Crafted& c) { c.bytes_per_line = 0; })},
        {"bytes per line below width", with([](Crafted& c) { c.bytes_per_line = 1; })},
        {"run crosses rows", with([](Crafted& c) { c.data = "\x01\xC3\x02"; })},
        {"run longer than a row", with([](Crafted& c) { c.data = "\xC5\x02"; })},
        {"ends inside a run", with([](Crafted& c) {
             // The tail goes too. Otherwise the palette's marker byte would serve as the value of
             // the open run and complete the row.
             c.data = "\x01\x02\xC2";
             c.tail.clear();
         })},
        {"ends inside a row", with([](Crafted& c) {
             c.data = "\x01\x02\x03";
             c.tail.clear();
         })},
        {"huge sizes, tiny file", with([](Crafted& c) {
             // Claims 65535 by 65536 pixels with 773 bytes behind the header. Even if every two
             // bytes gave a run of 63, they would not fill one row.
             c.xmax = 65534;
             c.ymax = 65535;
             c.bytes_per_line = 65535;
         })},
        {"no palette", with([](Crafted& c) { c.tail.clear(); })},
        {"palette marker wrong", with([](Crafted& c) { c.tail[0] = 11; })},
        {"palette short", with([](Crafted& c) { c.tail.pop_back(); })},
        // The last 769 bytes here are image data that happens to look like a palette.
        {"palette inside the image data", with([](Crafted& c) {
             // 400 rows of two literals use up all 800 bytes, so nothing is left for a palette.
             // The file is 928 bytes long, and byte 928 - 769 = 159 is a 12, so a search from the
             // end alone would accept it.
             c.ymax = 399;
             c.data = std::string(800, '\x0c');
             c.tail.clear();
         })},
    };
    // The count sees the decoder's reads: the good file's 4 bytes of rows are read one by one.
    const Work whole = decode_counting(valid);
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.rows, 2);
    // Four calls for the row bytes and at least one for the header.
    EXPECT_GE(whole.read_calls, 4 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Work work = decode_counting(c.file);
        EXPECT_FALSE(work.ok);
        // The work is bounded by the file, not by the sizes its header claims: every row
        // delivered took at least one byte of row data, and every byte was read once.
        EXPECT_LE(work.rows, static_cast<long>(c.file.size() > 128 ? c.file.size() - 128 : 0));
        EXPECT_LE(work.bytes_read, static_cast<long>(c.file.size()));
        // The allowance of 4 is for calls that return nothing, which the counter includes.
        EXPECT_LE(work.read_calls, static_cast<long>(c.file.size()) + 4);
    }
}

TEST(PcxRead, AcceptedVariants) {
    struct Case {
        const char* name;
        Crafted file;
        std::vector<Bytes> rows;
        std::uint8_t palette_seed;
    };
    // Different seeds show which palette the reader took: entry 0 is 0, 1, 2 in the first and 99,
    // 100, 101 in the second.
    const std::string palette = stored_palette(0);
    const std::string other_palette = stored_palette(99);
    // In the first case a row is five bytes: 1, 2, 3 and a run of two 9s, of which the width of 3
    // keeps 1, 2, 3. In the xmin case the width is 4 - 3 + 1 = 2, so the third 4 is dropped. C0 07
    // is a run of length 0: its value byte is consumed but gives no pixel.
    const std::vector<Case> cases = {
        // Rows are stepped by the stored bytes per line; bytes past the width are dropped.
        {"odd bytes per line",
         {.xmax = 2, .ymax = 1, .bytes_per_line = 5, .data = "\x01\x02\x03\xC2\x09\xC5\xC8", .tail = palette},
         {{1, 2, 3}, {0xC8, 0xC8, 0xC8}},
         0},
        {"width from xmin",
         {.xmin = 3, .ymin = 7, .xmax = 4, .ymax = 7, .bytes_per_line = 3, .data = "\xC3\x04", .tail = palette},
         {{4, 4}},
         0},
        {"empty run is skipped", {.xmax = 1, .ymax = 0, .data = "\xC0\x07\x05\x06", .tail = palette}, {{5, 6}}, 0},
        {"junk after the palette is ignored",
         {.xmax = 1, .ymax = 0, .data = "\x05\x06", .tail = palette + other_palette + "junk"},
         {{5, 6}},
         0},
        {"palette at the file's end after padding",
         {.xmax = 1, .ymax = 0, .data = "\x05\x06", .tail = std::string("\0\0\0", 3) + other_palette},
         {{5, 6}},
         99},
        {"palette after data wins over one at the end",
         {.xmax = 1, .ymax = 0, .data = "\x05\x06", .tail = palette + other_palette},
         {{5, 6}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded got = decode(build(c.file));
        ASSERT_TRUE(got.ok);
        // Reported as stored, odd values included; the reader does not round it to even.
        EXPECT_EQ(got.info.bytes_per_line, c.file.bytes_per_line);
        EXPECT_EQ(got.rows, c.rows);
        expect_palette(got.palette, c.palette_seed);
    }
}

}  // namespace
}  // namespace vx::kit
