// Numbers of any depth, as the command line and location files give them: whatever the
// text, the reader either refuses it with a reason or keeps it whole, its digits read
// back the same, the doubles' reader agrees with it, and quoting the deep numbers of a
// TOML text only adds quotes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "deep/deep.h"
#include "fuzz_support.h"
#include "render/deep_view.h"
#include "render/numbers.h"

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
    // One reading of the text under both: what the deep path takes, the doubles take or
    // find out of their range, with the same value; what they take without underscores,
    // the deep path takes or finds past its digits or exponents.
    std::string number_why;
    const auto number = vx::render::parse_number(text, number_why);
    if (why.empty()) {
        check(number.has_value() || number_why == "is out of range", "a decimal is a number");
        if (number)
            check(std::bit_cast<std::uint64_t>(number->value) == std::bit_cast<std::uint64_t>(d.to_double()),
                  "the same value");
    }
    if (number && text.find('_') == std::string::npos)
        check(why.empty() || why.rfind("has ", 0) == 0, "a number is a decimal within its limits");
    check((number_why == "is not a finite number") == (why == "is not a finite number"), "the same words for infinity");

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
