#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

namespace {

engine::PixelBuffer Filled(int w, int h, std::uint8_t v) {
    engine::PixelBuffer p(w, h);
    std::fill(p.rgba.begin(), p.rgba.end(), v);
    return p;
}

TEST(Texture, SwapPixelsHandsBackTheBufferItReplacesOnlyWhenNothingElseHoldsIt) {
    auto t = engine::Texture::FromPixels(Filled(4, 2, 10), "picture");
    const std::uint8_t* first = t->Pixels().rgba.data();

    // Nobody holds the old pixels: they come back to be drawn into.
    engine::PixelBuffer next = Filled(4, 2, 20);
    const auto before = t->Version();
    t->SwapPixels(next);
    EXPECT_NE(t->Version(), before);
    EXPECT_EQ(t->Pixels().rgba[0], 20);
    ASSERT_FALSE(next.Empty());
    EXPECT_EQ(next.rgba.data(), first) << "the replaced buffer itself, not a copy";
    EXPECT_EQ(next.rgba[0], 10);

    // A draw still holds them (a renderer that draws later): they stay as they are for it.
    const auto held = t->SharedPixels();
    next = Filled(4, 2, 30);
    t->SwapPixels(next);
    EXPECT_TRUE(next.Empty());
    EXPECT_EQ(held->rgba[0], 20);
    EXPECT_EQ(t->Pixels().rgba[0], 30);

    // A broken picture is refused and changes nothing.
    engine::LogCapture log;
    engine::PixelBuffer broken;
    broken.width = 3;
    t->SwapPixels(broken);
    EXPECT_EQ(t->Pixels().rgba[0], 30);
    EXPECT_EQ(log.Count("refused", engine::LogLevel::Warning), 1);
}

} // namespace

namespace {

TEST(Texture, FromSharedKeepsThePixelsItIsGivenAndNeverHandsThemOn) {
    auto shared = std::make_shared<const engine::PixelBuffer>(Filled(4, 2, 40));
    auto t = engine::Texture::FromShared(shared, "ad picture");
    EXPECT_EQ(t->SharedPixels().get(), shared.get()) << "the same pixels, not a copy";
    EXPECT_EQ(t->width(), 4);

    // Its owner still holds them: a swap leaves them as they are.
    engine::PixelBuffer next = Filled(4, 2, 50);
    t->SwapPixels(next);
    EXPECT_TRUE(next.Empty());
    EXPECT_EQ(shared->rgba[0], 40);
    EXPECT_EQ(t->Pixels().rgba[0], 50);

    // Nothing, or a buffer whose size does not match its bytes: a 1x1 texture, as FromPixels gives.
    engine::LogCapture log;
    EXPECT_EQ(engine::Texture::FromShared(nullptr)->width(), 1);
    engine::PixelBuffer broken(3, 3);
    broken.rgba.resize(5);
    auto odd = engine::Texture::FromShared(std::make_shared<const engine::PixelBuffer>(broken));
    EXPECT_EQ(odd->width(), 1);
    EXPECT_EQ(log.Count("is not a picture", engine::LogLevel::Warning), 1);
}

} // namespace
