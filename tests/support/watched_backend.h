// A backend on the real clock, for what the program does differently there (the holds
// that go on while the estimate's probe runs).
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/backend.h"

namespace vx::testing {

// No display, the real clock, and optionally a key typed `key_after_us` after the start.
class RealClockBackend final : public platform::Backend {
public:
    explicit RealClockBackend(std::int64_t key_after_us = -1) : key_at_(key_after_us < 0 ? -1 : now() + key_after_us) {}
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const platform::Frame&) override {}
    void pump(platform::InputSink& input) override {
        if (key_at_ >= 0 && now() >= key_at_) {
            input.key('x');
            key_at_ = -1;
        }
    }
    bool real_time() const override { return true; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep(std::int64_t microseconds) override { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }
    void tone(unsigned, std::int64_t) override {}

private:
    std::int64_t key_at_;
};

}  // namespace vx::testing
