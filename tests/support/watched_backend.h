// A backend that behaves as a window does where a person watches (the holds that go on
// while the estimate's probe runs), on a virtual clock that moves only when the program
// sleeps: what the program does there does not hang on the machine's speed.
#pragma once

#include <cstdint>

#include "engine/estimate.h"
#include "kit/kit.h"

namespace vx::testing {

// No display, time as a window keeps it but virtual, and optionally a key typed once the
// clock has reached `key_after_us`.
class WatchedBackend final : public kit::Backend {
public:
    explicit WatchedBackend(std::int64_t key_after_us = -1) : key_at_(key_after_us) {}
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const kit::Frame&) override {}
    void pump(kit::InputSink& input) override {
        if (key_at_ >= 0 && clock_ >= key_at_) {
            input.key('x');
            key_at_ = -1;
        }
    }
    bool real_time() const override { return true; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override { return clock_; }
    void sleep(std::int64_t microseconds) override {
        if (microseconds > 0) clock_ += microseconds;
    }
    // The key, once typed, ends a wait for input, as in a window.
    void wait_input(std::int64_t microseconds) override {
        if (key_at_ > clock_ && key_at_ < clock_ + microseconds)
            clock_ = key_at_;
        else
            sleep(microseconds);
    }
    void tone(unsigned, std::int64_t) override {}

private:
    std::int64_t key_at_;
    std::int64_t clock_ = 0;
};

// The estimate's timer while it lives: every reading on a thread is `step_ns` after the one
// before on that thread, so that a piece the probe times takes one step and the preview's
// dots one step a row, whatever the machine's speed.
class PacedTimer final : public engine::WorkTimer {
public:
    explicit PacedTimer(std::int64_t step_ns) : step_(step_ns) { engine::use_work_timer(this); }
    ~PacedTimer() override { engine::use_work_timer(nullptr); }
    PacedTimer(const PacedTimer&) = delete;
    PacedTimer& operator=(const PacedTimer&) = delete;
    std::int64_t now_ns() override {
        thread_local std::int64_t readings = 0;
        return ++readings * step_;
    }

private:
    std::int64_t step_;
};

// The probes' pieces held from its making to its end: a probe with pieces left stays busy.
class HeldProbes {
public:
    HeldProbes() { engine::hold_probe_pieces(true); }
    ~HeldProbes() { engine::hold_probe_pieces(false); }
    HeldProbes(const HeldProbes&) = delete;
    HeldProbes& operator=(const HeldProbes&) = delete;
};

}  // namespace vx::testing
