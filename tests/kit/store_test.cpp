/*
 * Exercises the store that XMSSCREENGET fills with copies of the screen: putting one back, freeing
 * it, filling the store and sharing its pixels. A few drawn points act as markers, looked up on
 * the screen or in the shared memory. A handle of 0 means nothing was stored, and a freed handle
 * can be neither put back nor shared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kit/kit.h"
#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;

using ScreenStoreTest = KitTest;

TEST_F(ScreenStoreTest, StoresAndPutsBackIntoAModeOfTheSameSize) {
    int kb = 0, handles_before = 0, handles_after = 0;
    WHICHXMS(kb, handles_before);
    DRWPOINT(SET, 9, 1, 2);
    DRWPOINT(SET, 8, 639, 479);
    const int handle = XMSSCREENGET();
    ASSERT_GE(handle, 1);
    WHICHXMS(kb, handles_after);
    // The count is of free handles, so a stored screen lowers it by one and XMSFREE restores it.
    EXPECT_EQ(handles_after, handles_before - 1);

    RES800();
    EXPECT_EQ(XMSSCREENPUT(handle), 0);  // another size: the screen stays as it is
    EXPECT_EQ(count_colour(0), 800 * 600);
    RES640();
    EXPECT_EQ(XMSSCREENPUT(handle), 1);
    EXPECT_EQ(GETPOINT(1, 2), 9);
    EXPECT_EQ(GETPOINT(639, 479), 8);
    // Only the two drawn points differ from colour 0.
    EXPECT_EQ(count_colour(0), 640 * 480 - 2);

    EXPECT_EQ(XMSFREE(handle), 1);
    EXPECT_EQ(XMSSCREENPUT(handle), 0);
    EXPECT_EQ(XMSFREE(0), 0);
    WHICHXMS(kb, handles_after);
    EXPECT_EQ(handles_after, handles_before);
}

TEST_F(ScreenStoreTest, HandlesAreDistinctUntilTheStoreIsFull) {
    std::vector<int> handles;
    for (int h = XMSSCREENGET(); h != 0; h = XMSSCREENGET()) handles.push_back(h);
    EXPECT_GE(handles.size(), 2U);
    EXPECT_EQ(std::set<int>(handles.begin(), handles.end()).size(), handles.size());
    XMSFREE(handles[1]);
    // Just one place is free in a full store, so the new screen must get the handle released a
    // line earlier.
    EXPECT_EQ(XMSSCREENGET(), handles[1]);
    for (int h : handles) XMSFREE(h);
}

TEST_F(ScreenStoreTest, ASharedScreenKeepsItsPixelsUntilItIsLetGo) {
    DRWPOINT(SET, 9, 1, 2);
    const int handle = XMSSCREENGET();
    ASSERT_GE(handle, 1);
    // `shared` holds the pixels on its own account, so they stay valid after XMSFREE gives up the
    // handle.
    SharedScreen shared = share_stored_screen(handle);
    ASSERT_NE(shared.pixels, nullptr);
    EXPECT_EQ(shared.width, 640);
    EXPECT_EQ(shared.height, 480);
    const std::uint8_t* memory = shared.pixels.get();
    // Released and stored again and again, as an animation does frame after frame: the
    // new screens go elsewhere while the shared one is held.
    EXPECT_EQ(XMSFREE(handle), 1);
    EXPECT_EQ(share_stored_screen(handle).pixels, nullptr);
    for (int colour = 1; colour <= 3; ++colour) {
        DRWPOINT(SET, colour, 1, 2);
        const int again = XMSSCREENGET();
        ASSERT_GE(again, 1);
        EXPECT_NE(share_stored_screen(again).pixels.get(), memory);
        XMSFREE(again);
    }
    // Pixels lie row by row: point (1, 2) is at 2 * 640 + 1 = 1281.
    EXPECT_EQ(shared.pixels[2 * 640 + 1], 9);
    EXPECT_EQ(std::count(shared.pixels.get(), shared.pixels.get() + 640 * 480, 0), 640 * 480 - 1);
    // Once let go, its memory serves the next screens.
    shared = {};
    const int next = XMSSCREENGET();
    EXPECT_GE(next, 1);
    bool reused = share_stored_screen(next).pixels.get() == memory;
    // Nothing is freed in this loop, so it walks through the remaining places until one has the
    // old memory. A full store ends it with `reused` still false.
    for (int h = XMSSCREENGET(); h != 0 && !reused; h = XMSSCREENGET())
        reused = share_stored_screen(h).pixels.get() == memory;
    EXPECT_TRUE(reused);
    EXPECT_EQ(share_stored_screen(0).pixels, nullptr);
}

}  // namespace
}  // namespace vx::testing
