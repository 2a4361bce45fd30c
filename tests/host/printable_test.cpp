/*
 * Checks that printable turns control characters, broken UTF-8 and backslashes into visible
 * escapes and leaves other text as it is.
 */
#include "host/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::host {
namespace {

TEST(Printable, EscapesWhatATerminalWouldActOn) {
    using namespace std::string_literals;
    // Some literals are split because a hex escape takes every hex digit after it: "\x07b" would
    // be one character. The s suffix keeps the text after a zero byte.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"pic.pcx", "pic.pcx"},
        {"a\x07"s + "b", "a\\x07b"},
        {"a\0b"s, "a\\x00b"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 stays
        {"bad\xc3", "bad\\xC3"},         // a sequence cut short
        {"\xc2\x9b"
         "2J",
         "\\xC2\\x9B2J"},  // C1 control character
        {"\x7f", "\\x7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace vx::host
