// Location files (TOML): whatever the text, the reader either refuses it with one line
// naming the file and line, or gives a view whose every value is valid and whose
// numbers are toml++'s own; the file we write from that view reads back to the same
// bits, and writing it again gives the same text.
#include <cmath>
#include <cstdint>
#include <string>

#include <toml++/toml.h>

#include "fuzz_support.h"
#include "kit/kit.h"
#include "render/deep_view.h"
#include "render/location.h"
#include "render/toml_reading.h"
#include "view_checks.h"

namespace {

using namespace vx::render;
using vx::fuzz::check;
using vx::fuzz::check_problem;
using vx::fuzz::check_view;

constexpr const char* name = "fuzz.toml";

// The values toml++ itself reads for the keys, where they are numbers.
void check_same_as_toml(const std::string& text, const View& view) {
    toml::table table;
    try {
        table = toml::parse(quote_deep_numbers(std::string(without_byte_order_mark(text))));
    } catch (const toml::parse_error&) {
        check(false, "toml++ reads what we read");
    }
    const std::pair<const char*, double> values[] = {{"p", view.p.value},
                                                     {"q", view.q.value},
                                                     {"zoom", view.zoom.value},
                                                     {"iter", view.iter.value},
                                                     {"x", view.x.value}};
    for (const auto& [key, value] : values) {
        const toml::node* node = table.get(key);
        if (node == nullptr) continue;
        if (const auto* f = node->as_floating_point()) check(f->get() == value, "floats as toml++ reads them");
        if (const auto* i = node->as_integer())
            check(static_cast<double>(i->get()) == value, "integers as toml++ reads them");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long enough for the nesting that ran toml++ out of stack (50 000 key parts).
    if (size > 256 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Location location;
    if (Problem problem = parse_location(text, name, "", location)) {
        check_problem(problem, name);
        return 0;
    }
    const View& view = location.view;
    check_view(view);
    check_same_as_toml(text, view);

    const std::string written = location_text(location, "");
    Location again;
    const Problem problem = parse_location(written, name, "", again);
    if (problem) std::fprintf(stderr, "%s\n%s\n", problem.message.c_str(), written.c_str());
    check(!problem, "what we write reads back");
    check(record_of(again.view) == record_of(view), "the same view, bit for bit");
    check(again.palette.colours == location.palette.colours, "the same palette colours");
    if (!location.palette.colours) check(again.palette.path == location.palette.path, "the same palette path");
    check(location_text(again, "") == written, "written again, the same text");
    return 0;
}
