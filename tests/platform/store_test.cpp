/*
 * Saves whole screens under handles, puts them back and frees them, while watching the count of
 * free handles. A handle is at least 1 and 0 means that none was given; it stays taken until
 * XMSFREE.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::platform;

using ScreenStoreTest = KitTest;

TEST_F(ScreenStoreTest, StoresAndPutsBackIntoAModeOfTheSameSize) {
    int kb = 0, handles_before = 0, handles_after = 0;
    WHICHXMS(kb, handles_before);
    DRWPOINT(SET, 9, 1, 2);
    DRWPOINT(SET, 8, 639, 479);
    const int handle = XMSSCREENGET();
    ASSERT_GE(handle, 1);
    WHICHXMS(kb, handles_after);
    EXPECT_EQ(handles_after, handles_before - 1);

    RES800();
    EXPECT_EQ(XMSSCREENPUT(handle), 0);  // another size: the screen stays as it is
    EXPECT_EQ(count_colour(0), 800 * 600);
    RES640();
    EXPECT_EQ(XMSSCREENPUT(handle), 1);
    EXPECT_EQ(GETPOINT(1, 2), 9);
    EXPECT_EQ(GETPOINT(639, 479), 8);
    // The two points drawn before saving are the only ones not in colour 0, leaving 307198 of
    // 307200.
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
    // With the store full, the handle just freed is the only one left to give. It is taken again
    // here, so the loop below can free the whole list.
    EXPECT_EQ(XMSSCREENGET(), handles[1]);
    for (int h : handles) XMSFREE(h);
}

}  // namespace
}  // namespace vx::testing
