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
    void tone(unsigned) override {}
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace vx::platform
