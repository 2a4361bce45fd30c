// A headless backend that keeps what the user would have seen and heard: every mode set,
// every presented frame (by its hash, with the palette shown), every tone change, each
// with its time on the virtual clock. Tests assert on the record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/kit.h"

namespace vx::testing {

struct Record {
    struct Mode {
        int width = 0;
        int height = 0;
        std::int64_t at = 0;
    };
    struct Present {
        std::int64_t at = 0;
        int width = 0;
        int height = 0;
        bool blanked = false;
        std::uint64_t pixels_hash = 0;
        kit::PaletteData palette{};
        bool pointer = false;
        int pointer_x = 0;
        int pointer_y = 0;
    };
    struct Tone {
        unsigned hertz = 0;
        std::int64_t at = 0;
    };

    std::vector<Mode> modes;
    std::vector<Present> presents;
    std::vector<Tone> tones;
    std::int64_t clock = 0;  // the virtual clock, microseconds
    // Microseconds the clock moves on each time the program reads it (0: only its sleeps
    // move it), so that work paced by the clock, the window's refresh above all, goes on.
    std::int64_t tick_us = 0;

    // How long each tone of `hertz` sounded: from its change to the next change.
    std::vector<std::int64_t> durations_of(unsigned hertz) const {
        std::vector<std::int64_t> out;
        for (std::size_t i = 0; i < tones.size(); ++i) {
            if (tones[i].hertz != hertz) continue;
            const std::int64_t end = i + 1 < tones.size() ? tones[i + 1].at : clock;
            out.push_back(end - tones[i].at);
        }
        return out;
    }
    // The tones without their times: what changed, in order.
    std::vector<unsigned> tone_sequence() const {
        std::vector<unsigned> out;
        for (const Tone& t : tones) out.push_back(t.hertz);
        return out;
    }
    void clear() {
        modes.clear();
        presents.clear();
        tones.clear();
    }
};

inline std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ULL;
    return hash;
}

class RecordingBackend final : public kit::Backend {
public:
    explicit RecordingBackend(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    bool display_available() override { return true; }
    bool set_mode(int width, int height) override {
        record_->modes.push_back({width, height, record_->clock});
        return true;
    }
    void present(const kit::Frame& frame) override {
        Record::Present p;
        p.at = record_->clock;
        p.width = frame.width;
        p.height = frame.height;
        p.blanked = frame.blanked;
        p.pixels_hash = fnv1a(frame.pixels, static_cast<std::size_t>(frame.width) * frame.height);
        if (frame.palette != nullptr) p.palette = *frame.palette;
        p.pointer = frame.pointer != nullptr;
        p.pointer_x = frame.pointer_x;
        p.pointer_y = frame.pointer_y;
        record_->presents.push_back(p);
    }
    void pump(kit::InputSink&) override {}
    bool real_time() const override { return false; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override { return record_->clock += record_->tick_us; }
    void sleep(std::int64_t microseconds) override {
        if (microseconds > 0) record_->clock += microseconds;
    }
    void tone(unsigned hertz, std::int64_t at) override { record_->tones.push_back({hertz, at}); }

private:
    std::shared_ptr<Record> record_;
};

// Puts a recording backend in force; the record lives as long as the returned pointer
// (the platform's backend keeps it too).
inline std::shared_ptr<Record> record_from_now() {
    auto record = std::make_shared<Record>();
    kit::use_backend(std::make_unique<RecordingBackend>(record));
    return record;
}

}  // namespace vx::testing
