// The view a picture was computed from, kept in the spare bytes 74..127 of its PCX
// header: a small binary record with a magic, a version and a checksum, so that a
// picture can be rendered again from the file alone. Readers that do not know it skip
// those bytes, as every PCX reader does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vx::kit {

struct ViewRecord {
    int formula = 1;  // 1..5, the formula numbers of the renderers
    double p = 0.0;   // centre
    double q = 0.0;
    double zoom = 1.0;
    double iter = 50.0;
    double x = 1.0;       // exponent of "Mandelbrot zX"
    bool square = false;  // the view was widened to square pixels
    friend bool operator==(const ViewRecord&, const ViewRecord&) = default;
};

inline constexpr std::size_t view_record_offset = 74;
inline constexpr std::size_t view_record_size = 54;

// The record's bytes: "VRBX", version 1, formula, flags (bit 0: square), 0, then P, Q,
// ZOOM, ITER and X as little-endian IEEE-754 doubles, the CRC-32 of the 48 bytes
// before it (little-endian), and two zero bytes.
std::array<std::uint8_t, view_record_size> encode_view_record(const ViewRecord& view);
// The record in `bytes` (view_record_size of them), if they hold a whole, known one.
std::optional<ViewRecord> decode_view_record(std::span<const std::uint8_t> bytes);

// Puts the record into the header of a PCX file held in `pcx`; false when it is too
// short to have a header.
bool put_view_record(std::string& pcx, const ViewRecord& view);
// The record in the header at the start of `file_start`, if there is one.
std::optional<ViewRecord> view_record_of_pcx(std::span<const std::uint8_t> file_start);

}  // namespace vx::kit
