// No display and no sound device: the framebuffer is all there is, and time is virtual:
// it moves only when the program sleeps or waits for a refresh, so waits that exist for
// the user's eyes and ears take no real time.
#include "kit/backend.h"

namespace vx::kit {

namespace {

class HeadlessBackend final : public Backend {
public:
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const Frame&) override {}
    void pump(InputSink&) override {}
    bool real_time() const override { return false; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override { return clock_; }
    void sleep(std::int64_t microseconds) override {
        if (microseconds > 0) clock_ += microseconds;
    }
    void tone(unsigned, std::int64_t) override {}

private:
    std::int64_t clock_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace vx::kit
