/*
 * Encodes a picture as PNG or PCX together with the view it shows, and reads such pictures back
 * into their size, view and palette. A PNG carries the location text, written by location_text and
 * read by parse_location, so long numbers survive; a PCX carries a record of doubles, which
 * view_problem checks on both writing and reading. Writing follows the format it is given, while
 * reading goes by the file's first bytes. The caller's SavedPicture is replaced only after the
 * last check has passed.
 */
#include "render/output.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

#include "kit/kit.h"
#include "render/deep_view.h"
#include "render/files.h"
#include "render/location.h"
#include "render/png.h"

namespace vx::render {

namespace fs = std::filesystem;

namespace {

// A PNG of 16384 * 16384 pixels stays well below this even when nothing compresses.
constexpr std::size_t max_png_bytes = std::size_t{300} * 1024 * 1024;

// Brings components from 0 to 255 down to 0 to 63, the scale location_text multiplies by 4. 252
// becomes 63 and is written as 252 again; 255 also becomes 63, as the two low bits are lost.
kit::PaletteData display_palette(const kit::PaletteData& stored) {
    kit::PaletteData palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(stored[i].r / 4), static_cast<std::uint8_t>(stored[i].g / 4),
                      static_cast<std::uint8_t>(stored[i].b / 4)};
    return palette;
}

Problem read_pcx_picture(const std::string& path, std::FILE* file, SavedPicture& picture) {
    kit::PcxInfo info;
    kit::PaletteData palette{};
    SavedPicture read;
    const bool ok = kit::read_pcx(file, info, palette, {});
    if (!ok) return bad_input("picture " + shown(path) + " is not a PCX picture that can be read");
    std::uint8_t header[128];
    // Decoding has moved the stream, so it goes back to the start for the 128-byte header, from
    // which the view record is taken.
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header)
        return bad_input("picture " + shown(path) + " cannot be read");
    const auto record = kit::view_record_of_pcx(header);
    if (!record) return bad_input("picture " + shown(path) + " has no Vorbelix view record");
    read.width = info.width;
    read.height = info.height;
    read.location.view = view_of(*record);
    if (const auto why = view_problem(read.location.view))
        return bad_input(shown(path) + " (its view record): " + *why);
    // No file stands behind these colours, so the path is empty and location_text will write out
    // all 256.
    read.location.palette = PaletteChoice{"", display_palette(palette)};
    picture = std::move(read);
    return {};
}

Problem read_png_picture(const std::string& path, const std::string& bytes, SavedPicture& picture) {
    DecodedPng png;
    if (!decode_png(bytes, png))
        return bad_input("picture " + shown(path) + " is not a PNG picture that Vorbelix wrote");
    if (!png.text) return bad_input("picture " + shown(path) + " has no Vorbelix view text");
    SavedPicture read;
    read.width = png.width;
    read.height = png.height;
    if (Problem problem = parse_location(*png.text, path + " (its vorbelix text)",
                                         fs::path(path).parent_path().string(), read.location))
        return problem;
    // Set after parsing, so the picture's own palette replaces whatever palette the text named.
    read.location.palette = PaletteChoice{"", display_palette(png.palette)};
    read.png_text = *png.text;
    picture = std::move(read);
    return {};
}

}  // namespace

std::optional<Format> format_of(const std::string& path) {
    // Only a real extension counts: "a.PNG" is a PNG, but a file named just ".png" has no
    // extension and gives nothing. The lowering below handles ASCII letters alone and does not
    // depend on the locale.
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".png") return Format::png;
    if (extension == ".pcx") return Format::pcx;
    return std::nullopt;
}

Problem picture_file(Format format, const Picture& picture, const kit::PaletteData& palette, const Location& location,
                     const std::string& path, std::string& bytes) {
    // Put together before encoding, since building the message takes memory too.
    const Problem no_memory =
        short_of_memory("not enough memory to encode " + shown(path) + " (" + std::to_string(picture.width) + "x" +
                        std::to_string(picture.height) + ")");
    if (format == Format::png) {
        // Palette paths are written relative to the picture's own folder, the same folder
        // read_png_picture hands to parse_location.
        const std::string text = location_text(location, fs::path(path).parent_path().string());
        bool memory_short = false;
        bytes = encode_png(picture.indexes.get(), picture.width, picture.height, palette, text, &memory_short);
        // Tested before the empty result, so that a lack of memory gets its own message and not
        // the general one.
        if (memory_short) return no_memory;
        if (bytes.empty()) return write_failed("could not encode " + shown(path));
        return {};
    }
    // At our sizes the encoder fails for want of memory alone.
    bytes = kit::encode_pcx(picture.indexes.get(), picture.width, picture.height, picture.width, palette);
    if (bytes.empty()) return no_memory;
    // A record whose doubles a reader would refuse (a zoom past them, a centre that rounds
    // to 1e300) is left out: such a picture has none.
    const kit::ViewRecord record = record_of(location.view);
    // Going through the record and back gives the very values a reader would get. A zoom of 1e1000
    // is infinite as a double, so that picture is written without a record.
    if (!view_problem(view_of(record))) kit::put_view_record(bytes, record);
    return {};
}

Problem read_saved_picture(const std::string& path, SavedPicture& picture) {
    // One open for all of it: what is sniffed, checked and decoded is one file as it was.
    OpenFile file;
    std::int64_t size = 0;
    if (Problem problem = open_outside_file(path, "picture", file, size)) return problem;
    char start[8] = {};
    // Eight bytes is the length of the PNG signature compared below; a shorter file is refused
    // here.
    if (std::fread(start, 1, sizeof start, file.get()) != sizeof start)
        return bad_input("picture " + shown(path) + " is too short to be a picture");
    // The extension plays no part. Whatever lacks the PNG signature goes to the PCX reader, which
    // refuses what it cannot decode.
    if (std::string_view(start, sizeof start) != std::string_view("\x89PNG\r\n\x1a\n", 8))
        return read_pcx_picture(path, file.get(), picture);
    // Checked before a string of that size is allocated. A negative size would turn into a huge
    // unsigned one and be refused as well.
    if (static_cast<std::uint64_t>(size) > max_png_bytes)
        return bad_input("picture " + shown(path) + " is too large (" + std::to_string(size) + " bytes)");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return bad_input("picture " + shown(path) + " cannot be read");
    // Cut to what was really read: a file that shrank after opening gives fewer bytes, which
    // decode_png then judges, while a read error is caught by ferror.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get()) != 0) return bad_input("picture " + shown(path) + " cannot be read");
    return read_png_picture(path, bytes, picture);
}

}  // namespace vx::render
