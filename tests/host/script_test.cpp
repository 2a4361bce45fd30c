// The input script: its language, and how it advances as the program polls.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;
using Kind = ScriptStep::Kind;

TEST(ScriptParse, ReadsEveryStep) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(
        parse_script("# a comment\n\n  key esc\r\nkey a\nkey #200\ntype hi there \n"
                     "move 5 -6\npress right\nrelease\nclick 1 2 both\nwait 3\nidle\nidle 7\nshot out.pcx\n",
                     steps, error))
        << error;
    ASSERT_EQ(steps.size(), 14U);
    EXPECT_EQ(steps[0].keys, std::vector<int>{27});
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].keys, std::vector<int>{'a'});
    EXPECT_EQ(steps[2].keys, std::vector<int>{200});
    EXPECT_EQ(steps[3].keys, (std::vector<int>{'h', 'i', ' ', 't', 'h', 'e', 'r', 'e', ' '}));
    EXPECT_EQ(steps[4].kind, Kind::move);
    EXPECT_EQ(steps[4].y, -6);
    EXPECT_EQ(steps[5].buttons, 2);
    EXPECT_EQ(steps[6].kind, Kind::release);
    EXPECT_EQ(steps[7].kind, Kind::move);  // click is move, press, release
    EXPECT_EQ(steps[8].kind, Kind::press);
    EXPECT_EQ(steps[8].buttons, 3);
    EXPECT_EQ(steps[9].kind, Kind::release);
    EXPECT_EQ(steps[10].count, 3);
    EXPECT_EQ(steps[11].count, 100);
    EXPECT_EQ(steps[12].count, 7);
    EXPECT_EQ(steps[13].path, "out.pcx");
    std::vector<int> named;
    for (const char* k : {"enter", "space", "backspace", "tab", "#"}) {
        ASSERT_TRUE(parse_script(std::string("key ") + k, steps, error)) << k;
        named.push_back(steps[0].keys[0]);
    }
    EXPECT_EQ(named, (std::vector<int>{13, 32, 8, 9, '#'}));
}

TEST(ScriptParse, RefusesMalformedLinesWithTheirNumber) {
    const char* bad[] = {"jump 1",   "key",         "key escape", "key #256", "key #-1",    "key a b",
                         "type",     "type ",       "move 1",     "move a 2", "move 1 2 3", "click 1 2 middle",
                         "press up", "release now", "wait",       "wait -1",  "wait 2x",    "idle 0",
                         "shot",     "shot a b"};
    for (const char* line : bad) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parse_script(std::string("wait 1\n# fine\n") + line + "\n", steps, error)) << line;
        EXPECT_EQ(error.rfind("line 3: ", 0), 0U) << error;
    }
}

using ScriptRunTest = KitTest;

TEST_F(ScriptRunTest, KeysAreReadBeforeTheNextStep) {
    script("type ab\nkey esc\n");
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(getch(), 27);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(kbhit(), 0);  // the script is over and its keys are read: the window closes
    EXPECT_EQ(closes, 1);
}

TEST_F(ScriptRunTest, ABufferedKeyHoldsTheScriptUntilRead) {
    script("key x\nmove 10 10\n");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kbhit(), 1);  // tested, never read
    int x = 0, y = 0, b = 0;
    MOUSESTATUS(x, y, b);
    EXPECT_EQ(x, 0);  // the move waits for the key to be read
    EXPECT_EQ(getch(), 'x');
    MOUSESTATUS(x, y, b);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(closes, 0);
}

// A look for Escape while a row is slow is a poll, but reads no other key: the keys
// stay for the row checks, so a script advances the same however fast the rows come.
TEST_F(ScriptRunTest, TakingEscapeReadsItAndTheKeysBeforeItAndNoOthers) {
    script("type ab\nwait 1\nkey esc\ntype c\n");
    EXPECT_FALSE(take_escape());  // a and b come at this poll
    EXPECT_FALSE(take_escape());
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(kbhit(), 0);       // the wait's poll
    EXPECT_TRUE(take_escape());  // Escape comes and is read at once
    EXPECT_EQ(getch(), 'c');
    push_key('d');
    push_key(27);
    push_key('e');
    EXPECT_TRUE(take_escape());
    EXPECT_EQ(getch(), 'e');
}

TEST_F(ScriptRunTest, PointerStepsWaitForAReadOfTheNewState) {
    script("click 700 -5\nmove 3 4\n");
    int x = 0, y = 0, b = 0;
    kbhit();  // the move happens at this poll, but has not been read yet
    MOUSESTATUS(x, y, b);
    EXPECT_EQ(x, 639);  // clamped to the screen
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b, 0);
    kbhit();
    kbhit();
    MOUSESTATUS(x, y, b);
    EXPECT_EQ(b, 1);  // pressed
    MOUSESTATUS(x, y, b);
    EXPECT_EQ(b, 0);  // released
    MOUSESTATUS(x, y, b);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST_F(ScriptRunTest, WaitLetsPollsPass) {
    script("wait 3\nkey k\n");
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 1);
}

TEST_F(ScriptRunTest, IdleWaitsForPollsWithNothingDrawnBetween) {
    script("idle 3\nkey k\n");
    for (int i = 0; i < 10; ++i) {
        DRWPOINT(SET, 1, i, 0);
        EXPECT_EQ(kbhit(), 0) << i;  // still drawing
    }
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    RES640();  // a mode set counts as drawing too
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 1);  // the third poll in a row with nothing drawn
}

TEST_F(ScriptRunTest, ShotWritesTheScreenWithTheDisplayPalette) {
    TempDir dir;
    DRWPOINT(SET, 200, 5, 6);
    script("shot screen.pcx\n");
    kbhit();
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData palette{};
    ASSERT_EQ(PCXGETINFO("screen.pcx", xsize, ysize, numcol, palette), 1);
    EXPECT_EQ(xsize, 640);
    EXPECT_EQ(palette[15].r, 63 * 4);
    FILLPAGE(0);
    PCXPUT(SET, 0, 0, "screen.pcx");
    EXPECT_EQ(GETPOINT(5, 6), 200);
}

TEST_F(ScriptRunTest, AnEmptyScriptClosesAtTheFirstPoll) {
    script("");
    kbhit();
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace vx::testing
