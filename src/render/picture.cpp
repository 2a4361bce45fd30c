/*
 * Maps a view to its rectangle of the plane and fills a picture with colour indexes.
 * render_picture hands deep views to their own renderer; for the others it makes room, runs the
 * engine over the frame and then copies the corner's colour.
 */
#include "render/picture.h"

#include <new>

#include "render/deep_view.h"

namespace vx::render {

engine::FrameView frame_view_of(const View& view, int width, int height) {
    engine::FrameView frame;
    frame.fractaltype = view.formula;
    frame.p = view.p.value;
    frame.q = view.q.value;
    // As the renderer derives them: ZOOM2 = 1 / ZOOM, then the two ranges.
    const double zoom2 = 1 / view.zoom.value;
    frame.rangex = zoom2 * 5.4;
    frame.rangey = zoom2 * 4.0;
    // Steps between pixels count, not pixels: 1024x768 at zoom 1 gives 4 / 767 * 1023, about
    // 5.335. The height must be at least 2.
    if (view.square) frame.rangex = frame.rangey / (height - 1) * (width - 1);
    frame.iter = view.iter.value;
    frame.g = view.x.value;
    return frame;
}

bool make_room(Picture& picture, int width, int height) {
    // Lets the old pixels go before asking for new ones, and leaves a failed call with an empty
    // picture.
    picture = Picture{};
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.indexes.reset(new (std::nothrow) std::uint8_t[size]());
    if (!picture.indexes) return false;
    picture.width = width;
    picture.height = height;
    return true;
}

Rendered render_picture(const View& view, int width, int height, const engine::FrameHooks& hooks, Picture& picture) {
    if (is_deep_view(view, width, height)) return render_deep_picture(view, width, height, hooks, picture);
    if (!make_room(picture, width, height)) return Rendered::short_of_memory;
    if (!engine::render_frame_indexes(frame_view_of(view, width, height), width, height, picture.indexes.get(), width,
                                      hooks))
        return Rendered::stopped;
    // For 4x3 the corner is index 11 and the pixel above it 7.
    const std::size_t corner = static_cast<std::size_t>(height - 1) * width + (width - 1);
    picture.indexes[corner - width] = picture.indexes[corner];
    return Rendered::whole;
}

}  // namespace vx::render
