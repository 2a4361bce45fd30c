// The input script parser. Only parsed, never run: a script's "shot" writes files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/script.h"
#include "kit/kit.h"

namespace {
using namespace vx::kit;
using namespace vx::host;
using vx::fuzz::check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view carries its own length: the bytes have no terminator and may include zeros, and an
    // empty input is parsed too.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Two steps are there beforehand so that a refusal which forgets to clear the vector fails the
    // emptiness check below.
    std::vector<ScriptStep> steps(2);  // left over from an earlier parse
    std::string error;
    const bool ok = parse_script(text, steps, error);
    if (!ok) {
        check(steps.empty(), "a refused script leaves no steps");
        check(error.starts_with("line "), "a refusal names its line");
        return 0;
    }

    // Counting from 1 gives text without a newline its one line; "a\nb" gives 2, and a final
    // newline adds one more, so this is an upper bound.
    int lines = 1;
    for (const char c : text) lines += c == '\n';
    int previous_line = 0;
    for (const ScriptStep& step : steps) {
        // Equal numbers pass, since several steps may come from one line; only going backwards
        // fails.
        check(step.line >= 1 && step.line <= lines && step.line >= previous_line, "steps keep their line order");
        previous_line = step.line;
        switch (step.kind) {
            case ScriptStep::Kind::keys:
                check(!step.keys.empty(), "a key step has keys");
                for (const int key : step.keys) check(key >= 0 && key <= 255, "keys are codes 0..255");
                break;
            case ScriptStep::Kind::move:
                check(step.x >= -100000 && step.x <= 100000 && step.y >= -100000 && step.y <= 100000,
                      "coordinates in range");
                break;
            case ScriptStep::Kind::press:
                // Zero would be a press of no button, so it is refused here.
                check(step.buttons >= 1 && step.buttons <= 3, "buttons are left, right or both");
                break;
            case ScriptStep::Kind::release: break;
            // Zero is allowed for a wait, but not for an idle.
            case ScriptStep::Kind::wait: check(step.count >= 0, "a wait is not negative"); break;
            case ScriptStep::Kind::idle: check(step.count >= 1, "an idle waits for a poll at least"); break;
            case ScriptStep::Kind::shot: check(!step.path.empty(), "a shot names its file"); break;
        }
    }
    return 0;
}
