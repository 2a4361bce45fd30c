// The VORBELIX_MACHINE and VORBELIX_CDROM settings. The first byte chooses which reader
// gets the rest: even for the machine, odd for the CD drive.
#include <cstdint>
#include <string>
#include <string_view>

#include "cd/driver.h"
#include "fuzz_support.h"
#include "host/machine.h"
#include "kit/kit.h"

namespace {
using namespace vx::kit;
using namespace vx::host;
using vx::fuzz::check;

struct Answers {
    Machine m;
    int vga = 0;
    bool operator==(const Answers& o) const {
        return m.mouse_buttons == o.m.mouse_buttons && m.mouse_type == o.m.mouse_type && m.mouse_irq == o.m.mouse_irq &&
               m.mouse_major == o.m.mouse_major && m.mouse_minor == o.m.mouse_minor && m.cpu == o.m.cpu &&
               m.video_kb == o.m.video_kb && vga == o.vga;
    }
};

Answers answers() { return {machine(), WHICHVGA()}; }

void machine_setting(std::string_view text) {
    const Answers before = answers();
    std::string error;
    if (apply_machine_setting(text, error)) {
        (void)answers();
    } else {
        check(!error.empty(), "a refused setting says why");
        check(answers() == before, "a refused setting changes nothing");
    }
    reset_machine_setting();
    check(answers() == before, "the reset forgets the setting");
}

void cdrom_setting(std::string_view text) {
    std::string error;
    if (!vx::cd::check_cdrom_setting(text, error)) {
        check(!error.empty(), "a refused setting says why");
        check(text.starts_with("sim:"), "only a simulated disc can be malformed");
        return;
    }
    // Devices are left alone (the text could name any file); a simulated disc is built.
    if (text.starts_with("sim:")) {
        vx::cd::choose_driver(text);
        check(vx::cd::active_driver() != nullptr, "an accepted simulated disc is there");
        vx::cd::forget_driver();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0)
        machine_setting(text);
    else
        cdrom_setting(text);
    return 0;
}
