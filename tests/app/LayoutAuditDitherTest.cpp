// The layout audit's dither detector on pictures made for it: a checkered patch or a dithered
// fringe along a wall is found, flat colour, gradients and hard or soft edges are not, and only
// the area asked about is looked at.
#include "LayoutAudit.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using app_test::LayoutAudit;

using Paint = std::function<glm::ivec3(int x, int y)>;

/// A 64 x 64 picture painted per pixel (x from the left, y from the top).
engine::PixelBuffer Picture(const Paint& paint) {
    engine::PixelBuffer p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const glm::ivec3 c = paint(x, y);
            std::uint8_t* px = p.At(x, y);
            px[0] = static_cast<std::uint8_t>(c.r);
            px[1] = static_cast<std::uint8_t>(c.g);
            px[2] = static_cast<std::uint8_t>(c.b);
            px[3] = 255;
        }
    return p;
}

const glm::ivec3 kRed{230, 57, 70}, kOrange{251, 133, 0}, kYellow{255, 209, 102};

TEST(LayoutAuditDitherTest, FindsCheckersAndNothingElse) {
    const engine::Rect all{0, 0, 64, 64};
    struct Case {
        const char* name;
        Paint paint;
        bool dithered;
    };
    const Case cases[] = {
        {"flat colour", [](int, int) { return kYellow; }, false},
        {"a soft gradient", [](int x, int y) { return glm::ivec3(4 * x, 255 - 2 * y, 128); }, false},
        {"two layers meeting at a hard edge", [](int, int y) { return y < 30 ? kRed : kYellow; }, false},
        {"a disk with a hard rim", [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 300 ? kRed : kYellow; },
         false},
        {"one-pixel stripes (a picture's own pattern, not a dither)", [](int x, int) { return x % 2 ? kRed : kYellow; },
         false},
        {"a checkered patch", [](int x, int y) {
             return x >= 20 && x < 36 && y >= 20 && y < 36 && (x + y) % 2 ? kRed : kYellow;
         }, true},
        {"a red/orange checker fringe two pixels wide along both walls", [](int x, int y) {
             if ((x < 3 || x > 60) && (x + y) % 2) return kRed;
             return x < 3 || x > 60 ? kOrange : kYellow;
         }, true},
    };
    for (const Case& c : cases) {
        const engine::PixelBuffer p = Picture(c.paint);
        const int dots = LayoutAudit::DitherPixels(p, all);
        if (c.dithered) EXPECT_GT(dots, 8) << c.name;
        else EXPECT_EQ(dots, 0) << c.name;
    }
}

TEST(LayoutAuditDitherTest, LooksOnlyInsideTheArea) {
    // A checkered band across the top 10 rows; the area is the bottom half (origin lower-left).
    const engine::PixelBuffer p = Picture([](int x, int y) { return y < 10 && (x + y) % 2 ? kRed : kYellow; });
    EXPECT_EQ(LayoutAudit::DitherPixels(p, {0, 0, 64, 32}), 0);
    EXPECT_GT(LayoutAudit::DitherPixels(p, {0, 48, 64, 16}), 100);
    // An area reaching past the picture is clipped to it, an empty picture has nothing to find.
    EXPECT_GT(LayoutAudit::DitherPixels(p, {-50, -50, 500, 500}), 100);
    EXPECT_EQ(LayoutAudit::DitherPixels(engine::PixelBuffer{}, {0, 0, 64, 64}), 0);
}

} // namespace
