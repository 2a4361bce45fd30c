// The view's rectangle on a picture of any size, and the explorer's last touch.
#include "render/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vx::render {
namespace {

// Turns a View into the rectangle the engine computes, then into palette indexes, and checks both
// ends. The rectangle is either the fixed 5.4 by 4.0 divided by the zoom, whatever the picture's
// shape, or one fitted to square pixels. The rendering test looks at the finished picture and at a
// run told to stop before it starts.
TEST(PictureView, TheExplorersRectangleOrSquarePixels) {
    View view;
    view.zoom = number_of(4.0);
    view.p = number_of(-0.5);
    const engine::FrameView plain = frame_view_of(view, 3840, 1080);
    EXPECT_EQ(plain.rangex, (1 / 4.0) * 5.4);
    EXPECT_EQ(plain.rangey, (1 / 4.0) * 4.0);
    EXPECT_EQ(plain.p, -0.5);
    view.square = true;
    for (const auto& [width, height] :
         {std::pair{3840, 1080}, std::pair{1080, 3840}, std::pair{1024, 768}, std::pair{2, 2}}) {
        const engine::FrameView square = frame_view_of(view, width, height);
        EXPECT_EQ(square.rangey, 1.0);  // the height is kept
        // A row of n pixels spans n - 1 steps, so the ranges are divided by one less than the
        // size. At 1024x768 the height stays 1.0 and the width must be 1023 / 767, about 1.334.
        EXPECT_NEAR(square.rangex / (width - 1), square.rangey / (height - 1), 1e-15) << width << "x" << height;
    }
}

TEST(PictureView, EveryPixelComputedAndTheCornerCopied) {
    View view;
    view.p = number_of(-0.75);
    view.zoom = number_of(3.0);
    view.iter = number_of(300);
    Picture picture;
    ASSERT_EQ(render_picture(view, 33, 17, {}, picture), Rendered::whole);
    const auto pixels = picture.pixels();
    ASSERT_EQ(pixels.size(), 33U * 17U);
    // Index 16 * 33 + 32 = 560 is the last of the 561 pixels; it must equal the pixel straight
    // above it.
    EXPECT_EQ(pixels[15 * 33 + 32], pixels[16 * 33 + 32]);
    int colours = 0;
    // Counts the indexes in use, so that a picture of one flat colour fails.
    for (int c = 0; c < 256; ++c) colours += std::count(pixels.begin(), pixels.end(), c) > 0 ? 1 : 0;
    EXPECT_GT(colours, 5);
    std::atomic<bool> stop{true};
    engine::FrameHooks hooks;
    hooks.stop = &stop;
    EXPECT_EQ(render_picture(view, 33, 17, hooks, picture), Rendered::stopped);
}

}  // namespace
}  // namespace vx::render
