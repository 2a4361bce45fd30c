// The speaker through the window's sound device: the program's tone changes go to the
// device's own thread through a lock-free ring and are played a fixed short time after
// they were made, so every tone keeps its length and its place among the others.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace vx::window {

// Microseconds of the steady clock since `epoch`: the window's program clock.
std::int64_t steady_micros_since(std::chrono::steady_clock::time_point epoch);

class WindowSound {
public:
    // Tone times are on the clock that starts at `epoch`.
    explicit WindowSound(std::chrono::steady_clock::time_point epoch);
    ~WindowSound();
    WindowSound(const WindowSound&) = delete;
    WindowSound& operator=(const WindowSound&) = delete;

    // Opens the sound device on the first call, without a word on the terminal
    // whatever the sound system thinks of the machine. False when there is none.
    bool open();
    // From `at_us` on, `hertz` (0 for silence). Nothing without a device.
    void tone(unsigned hertz, std::int64_t at_us);
    // Called now and then: lets the device rest after a while of silence.
    void idle(std::int64_t now_us);
    // Closes the device (before the rest of SDL goes).
    void close();

private:
    struct Device;
    std::chrono::steady_clock::time_point epoch_;
    bool tried_ = false;
    std::unique_ptr<Device> device_;
};

}  // namespace vx::window
