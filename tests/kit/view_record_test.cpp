// The view record in the spare bytes of the PCX header: what goes in comes out bit for
// bit, anything damaged or unknown reads as no record, and no other byte changes.
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vx::kit {
namespace {

// A view, not a copy: the string must outlive it. A temporary passed within one expression lasts
// long enough.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The doubles are compared as 64-bit integers, because == would take -0.0 for 0.0 and miss a lost
// sign.
TEST(ViewRecord, RoundTripsEveryValueBitForBit) {
    std::mt19937_64 random(14);
    const double edges[] = {0.0,
                            -0.0,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::min(),
                            1e-300,
                            0.1,
                            -1.626665,
                            1e14};
    std::vector<ViewRecord> views;
    // Each edge value is used with its negation, so both signs of zero and of the extremes pass
    // through p and q.
    for (double edge : edges) views.push_back({3, edge, -edge, 1.0, 50.0, 2.5, false});
    for (int i = 0; i < 200; ++i) {
        ViewRecord view;
        view.formula = 1 + static_cast<int>(random() % 5);
        double* values[] = {&view.p, &view.q, &view.zoom, &view.iter, &view.x};
        for (double* value : values) {
            // Random bit patterns cover the whole range of exponents. Infinities and NaNs are
            // drawn again, since the decoder refuses them.
            do *value = std::bit_cast<double>(random());
            while (!std::isfinite(*value));
        }
        view.square = (random() & 1) != 0;
        views.push_back(view);
    }
    for (const ViewRecord& view : views) {
        const auto bytes = encode_view_record(view);
        const auto back = decode_view_record(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->formula, view.formula);
        EXPECT_EQ(back->square, view.square);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->p), std::bit_cast<std::uint64_t>(view.p));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->q), std::bit_cast<std::uint64_t>(view.q));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->zoom), std::bit_cast<std::uint64_t>(view.zoom));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->iter), std::bit_cast<std::uint64_t>(view.iter));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->x), std::bit_cast<std::uint64_t>(view.x));
    }
}

TEST(ViewRecord, LayoutAsDocumented) {
    // Every field has a different value, so two fields stored in each other's place would be
    // found.
    const ViewRecord view{2, -0.75, 0.125, 64.0, 147.0, 2.0, true};
    const auto bytes = encode_view_record(view);
    EXPECT_EQ(std::memcmp(bytes.data(), "VRBX", 4), 0);
    EXPECT_EQ(bytes[4], 1);  // version
    EXPECT_EQ(bytes[5], 2);  // formula
    EXPECT_EQ(bytes[6], 1);  // square
    EXPECT_EQ(bytes[7], 0);
    const double values[] = {-0.75, 0.125, 64.0, 147.0, 2.0};
    for (int i = 0; i < 5; ++i) {
        std::uint64_t stored = 0;
        // Rebuilds each double from eight bytes, lowest first, independently of the machine's byte
        // order. Value 2, which is 64.0, lies at bytes 24 to 31, and the fifth ends at byte 47.
        for (int b = 0; b < 8; ++b) stored |= static_cast<std::uint64_t>(bytes[8 + 8 * i + b]) << (8 * b);
        EXPECT_EQ(stored, std::bit_cast<std::uint64_t>(values[i])) << i;
    }
    EXPECT_EQ(bytes[52], 0);
    EXPECT_EQ(bytes[53], 0);
}

TEST(ViewRecord, AnyChangedByteOrUnknownValueIsNoRecord) {
    const auto good = encode_view_record({1, 0.5, -0.5, 3.0, 60.0, 1.0, false});
    // Every single bit flipped: the checksum or a field check refuses it.
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each flip, so exactly one bit differs from the good record.
            auto bad = good;
            bad[at] = static_cast<std::uint8_t>(bad[at] ^ (1 << bit));
            EXPECT_FALSE(decode_view_record(bad).has_value()) << "byte " << at << " bit " << bit;
        }
    }
    // Well-formed records of values or versions we do not write.
    struct Case {
        const char* what;
        ViewRecord view;
    } cases[] = {
        {"formula 0", {0, 0, 0, 1, 50, 1, false}},
        {"formula 6", {6, 0, 0, 1, 50, 1, false}},
        {"infinite zoom", {1, 0, 0, std::numeric_limits<double>::infinity(), 50, 1, false}},
        {"nan p", {1, std::nan(""), 0, 1, 50, 1, false}},
    };
    // These records come unaltered from the encoder, so it is their values that the decoder has to
    // turn down. Formulas 1 and 5 are accepted elsewhere in these tests, which makes 0 and 6 the
    // nearest values outside.
    for (const auto& c : cases) EXPECT_FALSE(decode_view_record(encode_view_record(c.view)).has_value()) << c.what;
    // One byte too few must be refused by length, before any field is relied on.
    EXPECT_FALSE(decode_view_record(std::span<const std::uint8_t>(good.data(), good.size() - 1)).has_value());
    // All zeros lack the VRBX mark at the start of a record.
    EXPECT_FALSE(decode_view_record(std::array<std::uint8_t, view_record_size>{}).has_value());
}

TEST(ViewRecord, OnlyTheSpareHeaderBytesOfAPictureChange) {
    std::vector<std::uint8_t> pixels(37 * 11);
    // The values wrap modulo 256, giving the 407 pixels a varied pattern, so a byte changed
    // outside the record is likely to be seen.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    PaletteData palette{};
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i & 63), 5, 9};
    const std::string plain = encode_pcx(pixels.data(), 37, 11, 37, palette);
    // put_view_record changes the string in place, so the untouched original is kept for the
    // comparison.
    std::string with = plain;
    const ViewRecord view{5, 1.5, -2.25, 8.0, 1000.0, 1.0, false};
    ASSERT_TRUE(put_view_record(with, view));
    ASSERT_EQ(with.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Inside the record's range nothing is compared; there the decoding below is the check.
        if (i < view_record_offset || i >= view_record_offset + view_record_size) {
            EXPECT_EQ(with[i], plain[i]) << i;
        }
    }
    EXPECT_EQ(view_record_of_pcx(bytes_of(with)), view);
    // A picture straight from the encoder carries no record, and that must read as none rather
    // than as a view of zeros.
    EXPECT_FALSE(view_record_of_pcx(bytes_of(plain)).has_value());
    // 127 bytes is one short of the full PCX header.
    EXPECT_FALSE(view_record_of_pcx(bytes_of(with.substr(0, 127))).has_value());
    // A string of 100 bytes has no room for the 128-byte header either, so writing has to fail as
    // reading does.
    std::string short_file(100, '\0');
    EXPECT_FALSE(put_view_record(short_file, view));
}

}  // namespace
}  // namespace vx::kit
