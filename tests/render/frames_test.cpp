// Frame names, frame ranges and the progress line.
#include "render/frames.h"

#include <gtest/gtest.h>

#include "render/progress.h"

namespace vx::render {
namespace {

// The width is a minimum, padded with zeros only after a leading 0: 17 through %05d gives 00017, 7
// through %3u gives two blanks and a 7, and 123 through %02d keeps its three digits. A doubled
// percent sign comes out as one.
TEST(FramePattern, OneNumberFormattedHere) {
    struct Case {
        const char* pattern;
        unsigned long frame;
        const char* name;
    } cases[] = {
        {"frames/f%05d.png", 17, "frames/f00017.png"},
        {"f%d.pcx", 123456, "f123456.pcx"},
        {"f%3u.png", 7, "f  7.png"},
        {"100%%_%02i.png", 3, "100%_03.png"},
        {"%d", 0, "0"},
        {"a%02d%%b.png", 123, "a123%b.png"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto pattern = parse_frame_pattern(c.pattern, why);
        ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << why;
        EXPECT_EQ(frame_file_name(*pattern, c.frame), c.name);
    }
}

// There are three separate refusals: no number, more than one, and a percent sequence of another
// kind. Flags, precision, length letters, a width of 99 and a lone percent sign at the end belong
// to the last. A doubled percent sign is plain text, so f%%.png counts as having no number.
TEST(FramePattern, AnythingButOneNumberIsRefused) {
    struct Case {
        const char* pattern;
        const char* why;
    } cases[] = {
        {"frame.png", "needs a frame number such as %05d"},
        {"f%d%d.png", "holds more than one frame number"},
        {"f%s.png", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%n.png", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%-5d.png", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%.3d.png", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%99d.png", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%ld.png", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%", "may hold only one frame number such as %05d (and %% for a percent sign)"},
        {"f%%.png", "needs a frame number such as %05d"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parse_frame_pattern(c.pattern, why).has_value()) << c.pattern;
        EXPECT_EQ(why, c.why) << c.pattern;
    }
}

TEST(FrameRange, FirstToLast) {
    std::string why;
    auto range = parse_frame_range("5-40", why);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, 5U);
    EXPECT_EQ(range->last, 40U);
    range = parse_frame_range("7", why);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, 7U);
    EXPECT_EQ(range->last, 7U);
    // The last text is also backwards, yet it gets the message about form: its first number is
    // turned down before the order of the two is looked at.
    for (const char* bad : {"", "0-5", "-5", "5-", "a-b", "1-2-3", " 1-2", "1..2", "99999999999-1"}) {
        EXPECT_FALSE(parse_frame_range(bad, why).has_value()) << bad;
        EXPECT_EQ(why, "must be FIRST-LAST or one frame, counted from 1") << bad;
    }
    EXPECT_FALSE(parse_frame_range("9-3", why).has_value());
    EXPECT_EQ(why, "ends before it begins");
}

// The time left is the elapsed time scaled by what remains: a quarter done after 10 seconds gives
// 10 * 0.75 / 0.25 = 30 seconds. At 0 there is nothing to scale from, so no time is shown, and a
// fraction above 1 counts as 1.
TEST(ProgressLine, PercentWhatAndTimeLeft) {
    EXPECT_EQ(progress_line(0.0, "rows 0/100", 0.0), "  0%  rows 0/100");
    EXPECT_EQ(progress_line(0.25, "rows 25/100", 10.0), " 25%  rows 25/100  0:30 left");
    EXPECT_EQ(progress_line(0.5, "frame 3", 3600.0), " 50%  frame 3  1:00:00 left");
    EXPECT_EQ(progress_line(1.0, "done", 5.0), "100%  done  0:00 left");
    EXPECT_EQ(progress_line(2.0, "x", 1.0), "100%  x  0:00 left");
}

TEST(ProgressLine, DrawnInPlaceAtMostTenTimesASecondAndRemoved) {
    char buffer[512] = {};
    // One byte less than the buffer is offered to the stream, so the last byte stays zero and ends
    // the string whatever is written.
    std::FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(out, nullptr);
    // The clock reads this variable by reference, so the test moves time on by adding to it and
    // never has to sleep.
    double now = 100.0;
    Progress progress(
        true, [&] { return now; }, out);
    progress.update(0.1, "rows 1/10");
    now += 0.05;
    progress.update(0.2, "rows 2/10");  // too soon: not drawn
    // Now 0.15 seconds have passed since the last line drawn, which is past the tenth of a second.
    now += 0.1;
    progress.update(0.3, "rows 3");
    progress.finish();
    // Closing flushes the stream; before that the buffer need not hold the text.
    std::fclose(out);
    // The second line has 23 characters against 26 for the first, so three blanks follow it to
    // cover the leftover end. Finishing then writes 23 blanks over the line and returns to its
    // start.
    EXPECT_STREQ(buffer, "\r 10%  rows 1/10  0:00 left\r 30%  rows 3  0:00 left   \r                       \r");
    Progress hidden(
        false, [&] { return now; }, stderr);
    hidden.update(0.5, "nothing");  // not on a terminal: draws nothing, and does not fail
    hidden.finish();
}

}  // namespace
}  // namespace vx::render
