// Drawing on the framebuffer. Every operation clips pixel by pixel, so shapes that
// reach outside the screen draw exactly their visible part.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/display.h"
#include "kit/font.h"
#include "kit/video.h"

namespace vx::kit {

namespace {

inline void plot(int mode, int colour, int x, int y) {
    if (x < 0 || y < 0 || x >= display.width || y >= display.height) return;
    auto& pixel = display.pixels[static_cast<std::size_t>(y) * display.width + x];
    const auto value = static_cast<std::uint8_t>(colour);
    pixel = mode == XOR ? static_cast<std::uint8_t>(pixel ^ value) : value;
}

// Bresenham from (x1, y1) to (x2, y2), both ends included, always walked from the end
// further left (then higher) so that a line drawn backwards covers the same pixels and
// erases exactly. `skip_start` leaves out (x1, y1), so that joined pieces touch each
// shared pixel once.
void line(int mode, int colour, int x1, int y1, int x2, int y2, bool skip_start) {
    const int skip_x = x1;
    const int skip_y = y1;
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    int x = x1;
    int y = y1;
    while (true) {
        if (!(skip_start && x == skip_x && y == skip_y)) plot(mode, colour, x, y);
        if (x == x2 && y == y2) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ++x;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void span(int mode, int colour, int x1, int x2, int y) {
    if (y < 0 || y >= display.height) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, display.width - 1);
    for (int x = x1; x <= x2; ++x) plot(mode, colour, x, y);
}

}  // namespace

void DRWPOINT(int mode, int colour, int x, int y) {
    plot(mode, colour, x, y);
    note_drawn();
}

int GETPOINT(int x, int y) {
    if (x < 0 || y < 0 || x >= display.width || y >= display.height) return 0;
    return display.pixels[static_cast<std::size_t>(y) * display.width + x];
}

void DRWLINE(int mode, int colour, int x1, int y1, int x2, int y2) {
    line(mode, colour, x1, y1, x2, y2, false);
    note_drawn();
}

void DRWBOX(int mode, int colour, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Each pixel of the outline once, so an exclusive-or box can be undone by drawing it again.
    span(mode, colour, x1, x2, y1);
    if (y2 != y1) span(mode, colour, x1, x2, y2);
    for (int y = y1 + 1; y < y2; ++y) {
        plot(mode, colour, x1, y);
        if (x2 != x1) plot(mode, colour, x2, y);
    }
    note_drawn();
}

void DRWFILLBOX(int mode, int colour, int x1, int y1, int x2, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    for (int y = std::max(y1, 0); y <= std::min(y2, display.height - 1); ++y) span(mode, colour, x1, x2, y);
    note_drawn();
}

void DRWSTRING(int mode, int colour, int background, const char* text, int x, int y) {
    for (; *text != '\0'; ++text, x += font_width) {
        const auto& rows = glyph(static_cast<unsigned char>(*text));
        for (int r = 0; r < font_height; ++r) {
            for (int c = 0; c < font_width; ++c) {
                const bool ink = (rows[r] >> (7 - c)) & 1;
                plot(mode, ink ? colour : background, x + c, y + r);
            }
        }
    }
    note_drawn();
}

void DRWCUBICBEZIER(int mode, int colour, D2Point p1, D2Point p2, D2Point p3, D2Point p4) {
    // As many straight pieces as the control polygon is long, a few pixels each: the same
    // four points always give the same pixels, so drawing a curve again in black erases it.
    const double polygon = std::hypot(p2.x - p1.x, p2.y - p1.y) + std::hypot(p3.x - p2.x, p3.y - p2.y) +
                           std::hypot(p4.x - p3.x, p4.y - p3.y);
    const int pieces = std::clamp(static_cast<int>(polygon / 4.0), 1, 1024);
    int px = p1.x;
    int py = p1.y;
    for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        const double u = 1.0 - t;
        const double a = u * u * u;
        const double b = 3.0 * u * u * t;
        const double c = 3.0 * u * t * t;
        const double d = t * t * t;
        const int x = static_cast<int>(std::lround(a * p1.x + b * p2.x + c * p3.x + d * p4.x));
        const int y = static_cast<int>(std::lround(a * p1.y + b * p2.y + c * p3.y + d * p4.y));
        line(mode, colour, px, py, x, y, i > 1);
        px = x;
        py = y;
    }
    note_drawn();
}

}  // namespace vx::kit
