#include "engine/liquid/MetaballRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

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

TEST(MetaballRasterizer, TwoColoursMeetInASmoothRampWithoutBlocks) {
    // Red particles left of x = 0, blue right of it, packed at the liquid's rest spacing, seen
    // at the game's scale (540 x 960 pixels for 9 x 16 world units: 60 pixels a unit).
    std::vector<MetaballParticle> ps;
    for (int i = -10; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const glm::vec4 c = i < 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1);
            ps.push_back({{0.1f + 0.2f * float(i), 0.1f + 0.2f * float(j)}, c, c});
        }
    MetaballRasterizer r;
    PixelBuffer buf(540, 960);
    r.Rasterize(buf, ps.data(), static_cast<int>(ps.size()), {-4.5f, -8.0f}, {9.0f, 16.0f});
    for (float wy : {0.5f, 0.9f, 1.3f}) {
        const int y = static_cast<int>((8.0f - wy) * 60.0f);
        // The share of red along the row, from left (all red) to right (all blue).
        std::vector<float> red;
        for (int x = 0; x < 540; ++x) {
            const uint8_t* px = buf.At(x, y);
            if (px[3] == 255) red.push_back(float(px[0]) / float(px[0] + px[2] + 1e-3f));
        }
        ASSERT_GT(red.size(), 200u);
        size_t from = 0, to = 0;
        for (size_t i = 0; i < red.size(); ++i) {
            if (red[i] > 0.9f) from = i;
            if (red[i] > 0.1f) to = i;
        }
        const int ramp = static_cast<int>(to - from);
        EXPECT_GE(ramp, 4) << "row " << wy;
        EXPECT_LE(ramp, 24) << "row " << wy;
        // No steps: along the ramp no pixel changes by more than a third of the whole change,
        // and the colour never stands still for four pixels and then jumps.
        float biggest = 0.0f;
        for (size_t i = from; i < to; ++i) biggest = std::max(biggest, std::abs(red[i + 1] - red[i]));
        EXPECT_LT(biggest, 0.8f / 3.0f) << "row " << wy;
        for (size_t i = from; i + 4 < to; ++i)
            EXPECT_FALSE(red[i] == red[i + 1] && red[i] == red[i + 2] && red[i] == red[i + 3] &&
                         std::abs(red[i + 4] - red[i]) > 0.05f)
                << "a 4-pixel step at " << i << " of row " << wy;
    }
}

TEST(MetaballRasterizer, TheEdgeIsAntiAliased) {
    MetaballRasterizer r;
    r.strokeBand = 0.0f;
    PixelBuffer buf(200, 200);
    MetaballParticle p{{1.0f, 1.0f}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    r.Rasterize(buf, &p, 1, {0, 0}, {2, 2});
    // Along a row through the centre the alpha rises from 0 to 255 over one or two pixels, with
    // at least one pixel in between.
    int partial = 0;
    for (int x = 0; x < 100; ++x) {
        const int a = buf.At(x, 100)[3];
        if (a > 0 && a < 255) ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 3);
}

// A pour seen over frames: a cloud that moves, grows, leaves the picture and comes back.
std::vector<MetaballParticle> Cloud(int frame) {
    std::mt19937 rng(static_cast<unsigned>(frame * 31 + 7));
    std::normal_distribution<float> d(0.0f, 0.6f + 0.1f * static_cast<float>(frame % 4));
    std::uniform_real_distribution<float> c(0.0f, 1.0f);
    const glm::vec2 centre{-3.0f + 1.5f * static_cast<float>(frame), 2.0f - 2.5f * static_cast<float>(frame % 3)};
    std::vector<MetaballParticle> ps;
    if (frame == 3) return ps;  // a frame with no liquid
    for (int i = 0; i < 150 + 60 * frame; ++i)
        ps.push_back({centre + glm::vec2(d(rng), d(rng)), {c(rng), c(rng), c(rng), 1}, {c(rng), 0.1f, 0.1f, 0.85f}});
    return ps;
}

TEST(MetaballConcurrency, BandsThreadsAndPartialClearsDrawThePixelsOfAWholeFrame) {
    // The reference: a new rasteriser and a new picture every frame, on one thread. Against it,
    // one rasteriser kept over the frames on 1, 3 and 8 threads, drawing into two buffers in
    // turn (as the liquid's picture and its texture swap) and clearing only what it drew there.
    for (int threads : {1, 3, 8}) {
        MetaballRasterizer kept;
        kept.threads = threads;
        PixelBuffer buffers[2] = {PixelBuffer(270, 481), PixelBuffer(270, 481)};
        engine::MetaballBounds bounds[2];
        for (int frame = 0; frame < 8; ++frame) {
            const auto ps = Cloud(frame);
            MetaballRasterizer fresh;
            PixelBuffer whole(270, 481);
            fresh.Rasterize(whole, ps.data(), static_cast<int>(ps.size()), {-4.5f, -8.0f}, {9.0f, 16.0f});
            PixelBuffer& buf = buffers[frame % 2];
            engine::MetaballBounds& b = bounds[frame % 2];
            kept.Rasterize(buf, ps.data(), static_cast<int>(ps.size()), {-4.5f, -8.0f}, {9.0f, 16.0f}, &b);
            EXPECT_TRUE(buf.rgba == whole.rgba) << "frame " << frame << " on " << threads << " threads";
            // The bounds hold every pixel with liquid; nothing at all when no particle is near,
            // a part of the picture when the liquid is in a part of it.
            if (frame == 3) {
                EXPECT_TRUE(b.Empty());
            }
            if (frame == 0) {
                EXPECT_LT(b.x1, 270 / 2);
            }
            for (int y = 0; y < 481; ++y)
                for (int x = 0; x < 270; ++x)
                    if (whole.At(x, y)[3] != 0 && !(x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)) {
                        ADD_FAILURE() << "frame " << frame << ": pixel " << x << "," << y << " outside the bounds";
                        y = 481;
                        break;
                    }
        }
    }
}

TEST(MetaballRasterizer, WithoutBoundsTheWholePictureIsCleared) {
    MetaballRasterizer r;
    Picture pic;
    std::fill(pic.buf.rgba.begin(), pic.buf.rgba.end(), std::uint8_t{77});
    MetaballParticle p{{0.5f, 0.5f}, {1, 0, 0, 1}, {0, 0, 1, 0.85f}};
    r.Rasterize(pic.buf, &p, 1, {0, 0}, {1, 1});
    EXPECT_TRUE(Is(pic.At(0.02f, 0.98f), 0, 0, 0, 0));
    EXPECT_TRUE(Is(pic.At(0.5f, 0.5f), 255, 0, 0, 255));
    // Bounds that name part of the picture: only that part is cleared.
    std::fill(pic.buf.rgba.begin(), pic.buf.rgba.end(), std::uint8_t{77});
    engine::MetaballBounds b{0, 0, 100, 50};
    r.Rasterize(pic.buf, nullptr, 0, {0, 0}, {1, 1}, &b);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(pic.At(0.5f, 0.75f)[3], 0);
    EXPECT_EQ(pic.At(0.5f, 0.25f)[3], 77) << "below the bounds the caller's pixels stay";
}

} // namespace

// The grid made a piece at a time before the liquid shows (loading) draws what one made at once
// draws; a grid half made, or made for another size, is made whole by the next picture.
TEST(MetaballRasterizer, AGridMadePieceByPieceDrawsTheSamePixels) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(0.2f, 0.8f), c(0.0f, 1.0f);
    std::vector<MetaballParticle> ps;
    for (int i = 0; i < 40; ++i)
        ps.push_back({{at(rng), at(rng)}, {c(rng), c(rng), c(rng), 1}, {c(rng), c(rng), c(rng), 1}, {c(rng), -c(rng)}});
    auto draw = [&](MetaballRasterizer& r) {
        r.colourBlend = 0.05f;
        r.motionStretch = 0.1f;
        PixelBuffer out(100, 100);
        r.Rasterize(out, ps.data(), static_cast<int>(ps.size()), {0, 0}, {1, 1});
        return out.rgba;
    };
    MetaballRasterizer atOnce;
    const auto want = draw(atOnce);

    MetaballRasterizer pieces;
    int calls = 1;
    while (!pieces.Reserve(100, 100, 1000)) ++calls;
    EXPECT_GT(calls, 5) << "each call makes at most the bytes it is given";
    EXPECT_TRUE(pieces.Reserve(100, 100, 1000)) << "a whole grid is whole";
    EXPECT_EQ(draw(pieces), want);

    MetaballRasterizer half;
    EXPECT_FALSE(half.Reserve(100, 100, 1000));
    EXPECT_EQ(draw(half), want) << "a half-made grid is finished by the picture";

    MetaballRasterizer resized;
    resized.Reserve(300, 50);
    while (!resized.Reserve(100, 100, 4000)) {
    }
    EXPECT_EQ(draw(resized), want) << "a grid of another size is made anew";
}
