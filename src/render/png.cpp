#include "render/png.h"

#include <spng.h>

#include <cstring>
#include <memory>

#include "kit/kit.h"

namespace vx::render {

namespace {

constexpr std::uint32_t largest_side = 16384;
constexpr std::size_t largest_chunk = 4 * 1024 * 1024;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

bool is_ascii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The encoded file, or empty with libspng's error: SPNG_EMEM when malloc gave it nothing
// (a copy of the bytes that cannot be had counts as that too), SPNG_EZLIB_INIT when zlib
// could not set up (with our fixed settings, for want of memory alone).
std::string encoded_png(const std::uint8_t* indexes, int width, int height, const kit::PaletteData& palette,
                        const std::string& text, int& error) {
    Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        error = SPNG_EMEM;  // the one thing a new context can lack
        return {};
    }
    spng_ctx* ctx = context.get();
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte plte{};
    plte.n_entries = 256;
    for (int i = 0; i < 256; ++i) {
        plte.entries[i].red = static_cast<std::uint8_t>((palette[i].r & 63) * 4);
        plte.entries[i].green = static_cast<std::uint8_t>((palette[i].g & 63) * 4);
        plte.entries[i].blue = static_cast<std::uint8_t>((palette[i].b & 63) * 4);
    }
    // tEXt is Latin-1: a text with other characters (a palette path in UTF-8) goes into iTXt.
    std::string body = text;
    spng_text chunk{};
    std::strncpy(chunk.keyword, png_text_keyword, sizeof chunk.keyword - 1);
    chunk.type = is_ascii(text) ? SPNG_TEXT : SPNG_ITXT;
    chunk.length = body.size();
    chunk.text = body.data();
    char empty[1] = "";
    chunk.language_tag = empty;
    chunk.translated_keyword = empty;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if ((error = spng_set_ihdr(ctx, &ihdr)) != 0 || (error = spng_set_plte(ctx, &plte)) != 0 ||
        (error = spng_set_text(ctx, &chunk, 1)) != 0 ||
        (error = spng_encode_image(ctx, indexes, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) != 0)
        return {};
    std::size_t length = 0;
    const std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(ctx, &length, &error), &std::free);
    if (buffer == nullptr || error != 0) return {};
    std::string bytes;
    if (!kit::try_reserve(bytes, length)) {
        error = SPNG_EMEM;
        return {};
    }
    bytes.assign(static_cast<const char*>(buffer.get()), length);
    return bytes;
}

}  // namespace

std::string encode_png(const std::uint8_t* indexes, int width, int height, const kit::PaletteData& palette,
                       const std::string& text, bool* short_of_memory) {
    int error = 0;
    std::string bytes;
    if (indexes != nullptr && width >= 1 && height >= 1)
        bytes = encoded_png(indexes, width, height, palette, text, error);
    if (short_of_memory != nullptr) *short_of_memory = error == SPNG_EMEM || error == SPNG_EZLIB_INIT;
    return bytes;
}

bool decode_png(std::span<const char> bytes, DecodedPng& png) {
    // The file ends with the whole IEND chunk (its checksum included, which the decoder
    // does not read), so a file cut short anywhere is refused.
    static constexpr char iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xAE', '\x42', '\x60', '\x82'};
    if (bytes.size() < sizeof iend || std::memcmp(bytes.data() + bytes.size() - sizeof iend, iend, sizeof iend) != 0)
        return false;
    Context context(spng_ctx_new(0));
    if (!context) return false;
    spng_ctx* ctx = context.get();
    spng_set_image_limits(ctx, largest_side, largest_side);
    spng_set_chunk_limits(ctx, largest_chunk, largest_chunk * 4);
    if (spng_set_png_buffer(ctx, bytes.data(), bytes.size()) != 0) return false;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx, &ihdr) != 0) return false;
    if (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED || ihdr.bit_depth != 8) return false;
    std::size_t size = 0;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RAW, &size) != 0) return false;
    if (size != static_cast<std::size_t>(ihdr.width) * ihdr.height) return false;
    DecodedPng read;
    read.width = static_cast<int>(ihdr.width);
    read.height = static_cast<int>(ihdr.height);
    read.indexes.resize(size);
    if (spng_decode_image(ctx, read.indexes.data(), size, SPNG_FMT_RAW, 0) != 0) return false;
    // Whatever follows the image, up to its end.
    if (spng_decode_chunks(ctx) != 0) return false;
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) != 0) return false;
    for (std::uint32_t i = 0; i < plte.n_entries && i < 256; ++i)
        read.palette[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue};
    std::uint32_t count = 0;
    if (spng_get_text(ctx, nullptr, &count) == 0 && count > 0) {
        std::vector<spng_text> texts(count);
        if (spng_get_text(ctx, texts.data(), &count) == 0) {
            for (const spng_text& chunk : texts)
                if (std::strcmp(chunk.keyword, png_text_keyword) == 0 && chunk.text != nullptr)
                    read.text = std::string(chunk.text, chunk.length);
        }
    }
    png = std::move(read);
    return true;
}

}  // namespace vx::render
