/*
 * Packs a view into a fixed 54-byte block and reads it back, byte by byte, so the layout does not
 * depend on struct padding or the host's byte order. The two PCX functions check only the length
 * and leave the record itself to the encoder and decoder.
 */
#include "kit/view_record.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace vx::kit {

namespace {

constexpr std::array<std::uint8_t, 4> magic{'V', 'R', 'B', 'X'};
constexpr std::uint8_t version = 1;
constexpr std::uint8_t square_flag = 1;
constexpr std::size_t values_at = 8;
// Five doubles of 8 bytes from values_at on end here: 8 + 5 * 8 = 48. Another value would move
// this and view_record_size.
constexpr std::size_t crc_at = 48;

void put_u64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t get_u64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

std::uint32_t checksum(const std::uint8_t* bytes, std::size_t count) {
    return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

}  // namespace

// Nothing is checked here: the decoder turns down a formula outside 1..5 or a value that is not
// finite, even under a matching checksum.
std::array<std::uint8_t, view_record_size> encode_view_record(const ViewRecord& view) {
    std::array<std::uint8_t, view_record_size> bytes{};
    std::memcpy(bytes.data(), magic.data(), magic.size());
    bytes[4] = version;
    bytes[5] = static_cast<std::uint8_t>(view.formula);
    bytes[6] = view.square ? square_flag : 0;
    const double values[] = {view.p, view.q, view.zoom, view.iter, view.x};
    for (std::size_t i = 0; i < 5; ++i) put_u64(&bytes[values_at + 8 * i], std::bit_cast<std::uint64_t>(values[i]));
    // Comes after all fields are set, since it covers bytes 0..47. Byte 7 and the last two stay
    // zero from the initialiser.
    const std::uint32_t crc = checksum(bytes.data(), crc_at);
    for (int i = 0; i < 4; ++i) bytes[crc_at + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return bytes;
}

std::optional<ViewRecord> decode_view_record(std::span<const std::uint8_t> bytes) {
    // Must come first: the fixed indexes below rely on this size.
    if (bytes.size() != view_record_size) return std::nullopt;
    if (std::memcmp(bytes.data(), magic.data(), magic.size()) != 0 || bytes[4] != version) return std::nullopt;
    std::uint32_t crc = 0;
    for (int i = 0; i < 4; ++i) crc |= static_cast<std::uint32_t>(bytes[crc_at + i]) << (8 * i);
    if (crc != checksum(bytes.data(), crc_at)) return std::nullopt;
    if (bytes[5] < 1 || bytes[5] > 5 || (bytes[6] & ~square_flag) != 0 || bytes[7] != 0) return std::nullopt;
    // The checksum does not reach these two, so they are tested on their own.
    if (bytes[52] != 0 || bytes[53] != 0) return std::nullopt;
    double values[5];
    for (std::size_t i = 0; i < 5; ++i) {
        values[i] = std::bit_cast<double>(get_u64(&bytes[values_at + 8 * i]));
        if (!std::isfinite(values[i])) return std::nullopt;
    }
    ViewRecord view;
    view.formula = bytes[5];
    view.square = (bytes[6] & square_flag) != 0;
    view.p = values[0];
    view.q = values[1];
    view.zoom = values[2];
    view.iter = values[3];
    view.x = values[4];
    return view;
}

bool put_view_record(std::string& pcx, const ViewRecord& view) {
    // 74 + 54 = 128, the length of a PCX header; the bytes are overwritten in place and the string
    // keeps its length.
    if (pcx.size() < view_record_offset + view_record_size) return false;
    const auto bytes = encode_view_record(view);
    std::memcpy(pcx.data() + view_record_offset, bytes.data(), bytes.size());
    return true;
}

std::optional<ViewRecord> view_record_of_pcx(std::span<const std::uint8_t> file_start) {
    if (file_start.size() < view_record_offset + view_record_size) return std::nullopt;
    return decode_view_record(file_start.subspan(view_record_offset, view_record_size));
}

}  // namespace vx::kit
