/*
 * Answers questions about the computer from what is found or assumed, with staged answers taking
 * precedence. apply_machine_setting fills the staged answers from text, and machine() lays them
 * over the found ones. WHICHVGA and WHICHXMS consult them directly, because their own answers
 * depend on the display, the memory and the handles at the time of the call.
 */
#include "host/machine.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/printable.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

namespace {

// An empty optional means that nothing is staged, which keeps "mouse=0" apart from a mouse left as
// found.
struct Staged {
    std::optional<int> vga, mouse, mousetype, irq, mouse_major, mouse_minor, cpu, mem, xms, handles;
};
Staged staged;

// The pointer's driver is the window library's: its version is the mouse driver's.
int driver_major = 0;
int driver_minor = 0;

// Mouse buttons, type and interrupt are not probed: they keep the defaults of Machine.
Machine found_machine() {
    Machine m;
    m.mouse_major = driver_major;
    m.mouse_minor = driver_minor;
    // Pointer width decides, so the answer is fixed when the program is built; a 386 or less can
    // only be staged.
    m.cpu = sizeof(void*) >= 8 ? 586 : 486;
    m.video_kb = 1024;  // the largest mode, 1024*768 at one byte a pixel, fits
    return m;
}

// The whole text must be one number: "12" and "-3" pass, while "", "+3", "12x" and a value too
// large for int give nothing.
std::optional<int> integer_of(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// 0 when the file cannot be opened or has no MemAvailable line.
long long available_memory_kb() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (meminfo == nullptr) return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    }
    std::fclose(meminfo);
    return kb;
}

}  // namespace

void set_pointer_driver_version(int major, int minor) {
    driver_major = major;
    driver_minor = minor;
}

const Machine& machine() {
    static Machine result;
    // Built afresh at each call, so a setting or driver version that arrives later still shows.
    // The reference returned stays valid, but the next call rewrites what it refers to.
    const Machine found = found_machine();
    result = found;
    if (staged.mouse) result.mouse_buttons = *staged.mouse;
    if (staged.mousetype) result.mouse_type = *staged.mousetype;
    if (staged.irq) result.mouse_irq = *staged.irq;
    if (staged.mouse_major) result.mouse_major = *staged.mouse_major;
    if (staged.mouse_minor) result.mouse_minor = *staged.mouse_minor;
    if (staged.cpu) result.cpu = *staged.cpu;
    if (staged.mem) result.video_kb = *staged.mem;
    return result;
}

VGAChipset WHICHVGA() {
    // Staged first: vga=0 reports no display even where the backend has one.
    if (staged.vga) return *staged.vga;
    return backend().display_available() ? 16 : 0;
}

int WHICHCPU() { return machine().cpu; }

int WHICHMEM() { return machine().video_kb; }

void WHICHXMS(int& kb, int& handles) {
    // Cut to INT_MAX while still a long long; narrowing a larger amount first could turn it
    // negative.
    kb = staged.xms ? *staged.xms : static_cast<int>(std::min<long long>(available_memory_kb(), INT_MAX));
    handles = staged.handles ? *staged.handles : free_screen_handles();
}

bool apply_machine_setting(std::string_view setting, std::string& error) {
    // Words go into a copy that replaces `staged` only after the last one passes, so "mouse=0
    // cpu=x" stages nothing. The copy starts from the present answers, so a later setting adds to
    // an earlier one, and a repeated key takes its last value.
    Staged result = staged;
    std::size_t i = 0;
    while (i < setting.size()) {
        while (i < setting.size() && (setting[i] == ' ' || setting[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < setting.size() && setting[i] != ' ' && setting[i] != '\t') ++i;
        // Only blanks were left, so trailing blanks or a wholly blank setting are no error.
        if (i == start) break;
        const std::string_view word = setting.substr(start, i - start);
        const std::size_t eq = word.find('=');
        const std::string_view key = word.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : word.substr(eq + 1);
        const auto bad = [&](const char* why) {
            error = "'" + printable(word.substr(0, 60)) + "': " + why;
            return false;
        };
        if (eq == std::string_view::npos || value.empty()) return bad("expected key=value");
        if (key == "mousever") {
            // Each side of the first dot is a whole number: "8.20" gives 8 and 20, not 8 and 2,
            // and "8.2.1" is refused because "2.1" is no integer.
            const std::size_t dot = value.find('.');
            if (dot == std::string_view::npos) return bad("expected MAJOR.MINOR");
            const auto major = integer_of(value.substr(0, dot));
            const auto minor = integer_of(value.substr(dot + 1));
            if (!major || !minor || *major < 0 || *minor < 0) return bad("expected MAJOR.MINOR");
            result.mouse_major = major;
            result.mouse_minor = minor;
            continue;
        }
        const auto number = integer_of(value);
        if (!number) return bad("not a whole number");
        std::optional<int>* slot = nullptr;
        if (key == "vga")
            slot = &result.vga;
        else if (key == "mouse")
            slot = &result.mouse;
        else if (key == "mousetype")
            slot = &result.mousetype;
        else if (key == "irq")
            slot = &result.irq;
        else if (key == "cpu")
            slot = &result.cpu;
        else if (key == "mem")
            slot = &result.mem;
        else if (key == "xms")
            slot = &result.xms;
        else if (key == "handles")
            slot = &result.handles;
        else
            return bad("unknown key (vga, mouse, mousetype, irq, mousever, cpu, mem, xms, handles)");
        *slot = number;
    }
    staged = result;
    return true;
}

void reset_machine_setting() {
    staged = Staged{};
    driver_major = 0;
    driver_minor = 0;
}

}  // namespace vx::host
