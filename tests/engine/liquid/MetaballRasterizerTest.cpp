#include "engine/liquid/MetaballRasterizer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::MetaballParticle;
using engine::MetaballRasterizer;
using engine::PixelBuffer;

// A 100 x 100 picture of the world box (0, 0)-(1, 1): 0.01 world units per pixel.
struct Picture {
    PixelBuffer buf{100, 100};
    const uint8_t* At(float wx, float wy) const {
        return buf.At(static_cast<int>(wx * 100), static_cast<int>((1.0f - wy) * 100));
    }
};

testing::AssertionResult Is(const uint8_t* px, int r, int g, int b, int a) {
    if (std::abs(px[0] - r) <= 1 && std::abs(px[1] - g) <= 1 && std::abs(px[2] - b) <= 1 && std::abs(px[3] - a) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel is " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]) << ","
                                       << int(px[3]);
}

TEST(MetaballRasterizer, OneParticleIsAFilledDiscWithAnOutline) {
    MetaballRasterizer r;
    Picture pic;
    MetaballParticle p{{0.5f, 0.5f}, {1, 0, 0, 1}, {0, 0, 1, 0.85f}};
    r.Rasterize(pic.buf, &p, 1, {0, 0}, {1, 1});
    EXPECT_TRUE(Is(pic.At(0.5f, 0.5f), 255, 0, 0, 255));
    EXPECT_TRUE(Is(pic.At(0.5f + 0.1f, 0.5f), 255, 0, 0, 255));   // inside the blob
    EXPECT_TRUE(Is(pic.At(0.5f, 0.5f + 0.155f), 0, 0, 255, 217));  // on the outline
    EXPECT_TRUE(Is(pic.At(0.5f + 0.3f, 0.5f), 0, 0, 0, 0));       // clear outside
    EXPECT_TRUE(Is(pic.At(0.02f, 0.98f), 0, 0, 0, 0));
}

TEST(MetaballRasterizer, NeighboursMergeAndBlendTheirColours) {
    MetaballRasterizer r;
    Picture pic;
    MetaballParticle ps[2] = {{{0.4f, 0.5f}, {1, 0, 0, 1}, {0, 0, 0, 1}}, {{0.6f, 0.5f}, {0, 0, 1, 1}, {0, 0, 0, 1}}};
    r.Rasterize(pic.buf, ps, 2, {0, 0}, {1, 1});
    const uint8_t* mid = pic.At(0.5f, 0.5f);
    EXPECT_EQ(mid[3], 255) << "the gap between two drops at rest spacing is filled";
    EXPECT_NEAR(mid[0], 128, 20);
    EXPECT_NEAR(mid[2], 128, 20);
    const uint8_t* left = pic.At(0.38f, 0.5f);
    EXPECT_GT(left[0], 200) << "each drop keeps mostly its own colour at its centre";
    EXPECT_LT(left[2], 60);
}

TEST(MetaballRasterizer, BadInputDrawsNothingAndClearsThePicture) {
    MetaballRasterizer r;
    Picture pic;
    MetaballParticle p{{0.5f, 0.5f}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    r.Rasterize(pic.buf, &p, 1, {0, 0}, {1, 1});
    ASSERT_EQ(pic.At(0.5f, 0.5f)[3], 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MetaballParticle bad{{nan, 0.5f}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    r.Rasterize(pic.buf, &bad, 1, {0, 0}, {1, 1});
    EXPECT_EQ(pic.At(0.5f, 0.5f)[3], 0) << "previous frame cleared, NaN particle skipped";
    r.Rasterize(pic.buf, &p, 1, {0, 0}, {0, 1});  // empty view
    EXPECT_EQ(pic.At(0.5f, 0.5f)[3], 0);
    r.Rasterize(pic.buf, nullptr, 5, {0, 0}, {1, 1});
    PixelBuffer empty;
    r.Rasterize(empty, &p, 1, {0, 0}, {1, 1});  // no crash
    r.gridStep = 0;                              // clamped
    r.Rasterize(pic.buf, &p, 1, {0, 0}, {1, 1});
    EXPECT_EQ(pic.At(0.5f, 0.5f)[3], 255);
}

} // namespace
