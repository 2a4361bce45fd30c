// Numbers of any depth, as the command line and location files give them: whatever the
// text, the reader either refuses it with a reason or keeps it whole, its digits read
// back the same, and quoting the deep numbers of a TOML text only adds quotes.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "deep/deep.h"
#include "fuzz_support.h"
#include "render/deep_view.h"

namespace {
using vx::fuzz::check;

std::string without_quotes(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '"') out.push_back(c);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    vx::deep::Decimal d;
    const std::string why = vx::deep::Decimal::problem(text, d);
    if (why.empty()) {
        check(d.text() == text, "a number keeps its text");
        vx::deep::Decimal again;
        check(vx::deep::Decimal::problem(d.plain_text(), again).empty(), "its plain form reads");
        check(again.plain_text() == d.plain_text(), "its plain form reads back the same");
        check(again.to_double() == d.to_double() || (std::isnan(again.to_double()) && std::isnan(d.to_double())),
              "the same value");
        check(!std::isnan(d.to_double()), "never nan");
    } else {
        check(why.find('\n') == std::string::npos && why.size() < 200, "one short line");
    }
    for (const char* key : {"p", "zoom", "iter"}) {
        std::string reason;
        const auto number = vx::render::read_view_number(key, text, reason);
        if (number) {
            check(number->text == text, "the view number keeps its text");
            check(!std::isnan(number->value), "never nan");
        } else {
            check(!reason.empty() && reason.find('\n') == std::string::npos, "a reason on one line");
        }
    }

    const std::string quoted = vx::render::quote_deep_numbers(text);
    check(without_quotes(quoted) == without_quotes(text), "only quotes are added");
    check(quoted.size() >= text.size() && (quoted.size() - text.size()) % 2 == 0, "in pairs");
    return 0;
}
