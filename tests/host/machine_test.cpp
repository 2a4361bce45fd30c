/*
 * Checks what the kit reports about the machine it runs on, first as found and then with answers
 * staged through apply_machine_setting. That call takes blank-separated key=value words, and later
 * queries return the staged values for the keys it named. The last test expects the unstaged
 * processor answer again, so it depends on each test starting without the answers an earlier one
 * staged.
 */
#include <gtest/gtest.h>

#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;

using MachineTest = KitTest;

TEST_F(MachineTest, ThisMachineAnswersHonestly) {
    EXPECT_EQ(WHICHVGA(), 16);  // headless counts as a display
    EXPECT_EQ(WHICHCPU(), sizeof(void*) >= 8 ? 586 : 486);
    EXPECT_GE(WHICHMEM(), 1024);
    int kb = 0, handles = 0;
    WHICHXMS(kb, handles);
    EXPECT_GT(kb, 1023);
    EXPECT_GT(handles, 0);
    EXPECT_EQ(WHICHMOUSE(), 3);
    // The library that drives the pointer stands for the mouse driver (the explorer's
    // start gives it the window library's version).
    set_pointer_driver_version(2, 26);
    int major = 0, minor = -1, type = 0, irq = 0;
    MOUSEINFO(major, minor, type, irq);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 26);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(irq, 12);
}

TEST_F(MachineTest, StagedAnswersReplaceOnlyTheirKeys) {
    std::string error;
    ASSERT_TRUE(apply_machine_setting("vga=0 mouse=0 cpu=386 mem=512 xms=1022 handles=4", error)) << error;
    EXPECT_EQ(WHICHVGA(), 0);
    EXPECT_EQ(WHICHMOUSE(), 0);
    EXPECT_EQ(WHICHCPU(), 386);
    EXPECT_EQ(WHICHMEM(), 512);
    int kb = 0, handles = 0;
    WHICHXMS(kb, handles);
    EXPECT_EQ(kb, 1022);
    EXPECT_EQ(handles, 4);
    // Blanks before, between and after the words are skipped, and mousever splits at its dot: 8.20
    // gives major 8 and minor 20.
    ASSERT_TRUE(apply_machine_setting("  mousever=8.20  mousetype=2 irq=-3 ", error)) << error;
    int major = 0, minor = 0, type = 0, irq = 0;
    MOUSEINFO(major, minor, type, irq);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(minor, 20);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(irq, -3);
    EXPECT_EQ(WHICHCPU(), 386);  // earlier words stay
}

TEST_F(MachineTest, MalformedSettingsAreRefusedWholeChangingNothing) {
    for (const char* bad : {"cpu", "cpu=", "cpu=fast", "cpu=4.86", "speed=9", "mousever=8", "mousever=8.x",
                            "mem=99999999999", "vga=1 =3"}) {
        std::string error;
        // The valid cpu=286 comes first, so applying the words one by one as they are read would
        // leave 286 behind; the processor check below catches that.
        EXPECT_FALSE(apply_machine_setting(std::string("cpu=286 ") + bad, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(WHICHCPU(), sizeof(void*) >= 8 ? 586 : 486) << bad;
    }
}

}  // namespace
}  // namespace vx::testing
