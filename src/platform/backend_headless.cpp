// No display and no sound device: the framebuffer is all there is, and waits that exist
// only for the user's eyes and ears take no time.
#include "platform/backend.h"

namespace vx::platform {

namespace {

class HeadlessBackend final : public Backend {
public:
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const Frame&) override {}
    void pump(InputSink&) override {}
    bool real_time() const override { return false; }
    int refresh_rate() const override { return 70; }
    // A clock that moves only when the program sleeps.
    std::int64_t now() override { return clock_us_; }
    void sleep(std::int64_t us) override { clock_us_ += us > 0 ? us : 0; }
    void tone(unsigned, std::int64_t) override {}

private:
    std::int64_t clock_us_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace vx::platform
