/*
 * Feeds scripted key presses to the keyboard-input routines and checks their results and the
 * globals they leave behind. A script is loaded before the call that consumes it, and ends with a
 * long wait.
 */
#include <gtest/gtest.h>

#include "engine/program_state.h"
#include "support/kit_fixture.h"
#include "ui/text_entry.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::ui;

class TextEntryTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        kit::RES800();
    }
};

TEST_F(TextEntryTest, FileNames) {
    struct Case {
        std::string keys;
        std::string filee;
    } cases[] = {
        {"key enter\n", std::string(50, ' ')},
        {"type abc\nkey backspace\nkey backspace\ntype x\nkey enter\n", "ax" + std::string(48, ' ')},
        {"key backspace\ntype a b\nkey enter\n", "a b" + std::string(47, ' ')},  // blanks are stored too
        {"type " + std::string(60, 'n') + "\nkey enter\n", std::string(51, 'n')},
        // The 51st character took the first string end: erased, it leaves a blank there.
        {"type " + std::string(51, 'n') + "\nkey backspace\nkey enter\n", std::string(50, 'n') + " "},
    };
    for (const auto& c : cases) {
        script(c.keys + "wait 1000000\n");
        EXPECT_TRUE(enter_file_name());
        EXPECT_EQ(std::string(FILEE.c_str()), c.filee) << c.keys;
    }
}

TEST_F(TextEntryTest, EscapeKeepsTheNameAndSaysSo) {
    // The name is copied first, because the call may write to FILEE itself. At 58 characters it is
    // longer than the 50 or 51 that a finished entry leaves, so an abort that had already stored
    // its text would show in the comparison.
    const std::string before = FILEE.c_str();
    EXPECT_EQ(before.substr(0, 10), "\\test.pcx ");
    EXPECT_EQ(before.size(), 58U);
    script("type abc\nkey esc\nwait 1000000\n");
    ENTERFILENAME();
    EXPECT_EQ(std::string(FILEE.c_str()), before);
    EXPECT_EQ(ERRORMSG, MSG_INPUT_ABORTED);
    EXPECT_EQ(BOKSTAV, 27);
}

TEST_F(TextEntryTest, SureBeepsThenTakesOnlySmallYAndN) {
    // The capitals and the x must be passed over, so that only the small y ends the question. In
    // the second script a capital Y taken as an answer would give 1 instead of 0.
    script("type YNx\nkey y\nwait 1000000\n");
    EXPECT_EQ(SURE(), 1);
    ASSERT_EQ(record->tone_sequence(), (std::vector<unsigned>{800, 0}));
    EXPECT_EQ(record->tones[1].at - record->tones[0].at, 100000);
    script("type Y\nkey n\nwait 1000000\n");
    EXPECT_EQ(SURE(), 0);
}

}  // namespace
}  // namespace vx::testing
