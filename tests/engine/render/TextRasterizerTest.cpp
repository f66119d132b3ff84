/*
 * Checks how a text request becomes a picture: which glyphs appear, how wide and tall the result
 * is, when it is drawn anew and where the renderer puts it. Render returns a shared result holding
 * a texture and its measurements, and Measure gives the size for the same kind of request. Results
 * are cached by what affects the pixels, and EndFrame moves the clock by which unused ones are
 * dropped. The sizes depend on the installed fonts, so the checks mostly compare sizes with each
 * other or use loose bounds.
 */
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRasterizer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds a request in which text and size are set and the rest keeps its defaults, so a test
// changes just the field it is about.
TextRequest Req(std::string text, int size = 24) {
    TextRequest r;
    r.text = std::move(text);
    r.fontSize = size;
    return r;
}

// Lit pixels of a rendered text (alpha above half).
int Lit(const RenderedText& t) {
    int n = 0;
    const auto& px = t.texture->Pixels();
    // Pixels are four bytes, red, green, blue, alpha; starting at 3 and stepping by 4 visits the
    // alpha bytes alone.
    for (size_t i = 3; i < px.rgba.size(); i += 4) n += px.rgba[i] > 128 ? 1 : 0;
    return n;
}

TEST(TextRasterizer, EveryLanguageOfTheGameRenders) {
    TextRasterizer text;
    // Without the fonts the size checks below would fail for a reason that has nothing to do with
    // the text, so the test stops here with the packages to install.
    ASSERT_TRUE(text.FontsReady()) << "fonts-dejavu-core and fonts-lohit-deva must be installed";
    for (const char* s : {"Choose your drink", "Escolha sua bebida ção", "हिंदी पेय चुनें", "Elige tu bebida ¡ñ!"}) {
        auto r = text.Render(Req(s));
        EXPECT_GT(r->width, 50) << s;
        EXPECT_GE(r->height, 24) << s;
        EXPECT_GT(Lit(*r), 100) << s;
        EXPECT_EQ(r->texture->width(), r->width);
    }
}

TEST(TextRasterizer, HindiIsShapedIntoConjuncts) {
    TextRasterizer text;
    // क्ष is one conjunct glyph when shaped; drawn letter by letter it is three glyphs wide.
    const int shaped = text.Measure(Req("क्ष", 48)).x;
    // Measures the three code points separately and adds their widths. The joined form must come
    // out below 80 percent of that sum, which leaves room for font differences but not for three
    // glyphs side by side.
    int parts = 0;
    for (const char* p : {"क", "्", "ष"}) parts += text.Measure(Req(p, 48)).x;
    EXPECT_LT(shaped, parts * 0.8) << "Devanagari was not shaped";
    // A vowel sign before its consonant in logical order: ि is drawn to the left of क.
    EXPECT_LT(text.Measure(Req("कि", 48)).x, text.Measure(Req("क", 48)).x + text.Measure(Req("ि", 48)).x);
}

TEST(TextRasterizer, RastersOnlyWhenTheTextChanges) {
    TextRasterizer text;
    auto a = text.Render(Req("Level 1"));
    auto b = text.Render(Req("Level 1"));
    // The same pointer, not just equal pixels, shows that the second call came from the cache; the
    // raster count staying at 1 confirms it.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(text.RasterCount(), 1u);
    TextRequest faded = Req("Level 1");
    // Neither change touches the pixels, so the request must find the existing picture. If alpha
    // were part of the cache key, a fading label would be rasterised again at each step.
    faded.color.a = 0.3f;  // alpha is applied when drawing
    faded.alignment = TextAnchor::LowerLeft;  // same horizontal part
    EXPECT_EQ(text.Render(faded).get(), a.get());
    EXPECT_EQ(text.RasterCount(), 1u);
    // The new text and the new colour each need a raster of their own, which takes the count from
    // 1 to 3.
    text.Render(Req("Level 2"));
    TextRequest red = Req("Level 1");
    red.color = {1, 0, 0, 1};
    text.Render(red);
    EXPECT_EQ(text.RasterCount(), 3u);
    // Pictures not asked for in a while are dropped; the ones in use stay.
    for (int i = 0; i < TextRasterizer::kKeepFrames + 60; ++i) {
        // Asking for this text in each frame keeps it in use, while the white and the red "Level
        // 1" go unasked for longer than kKeepFrames. The extra 60 frames leave room for a cleanup
        // that does not run in each frame.
        text.Render(Req("Level 2"));
        text.EndFrame();
    }
    EXPECT_EQ(text.CachedCount(), 1u);
    // The survivor is still served from the cache: a new raster would make the count 4.
    text.Render(Req("Level 2"));
    EXPECT_EQ(text.RasterCount(), 3u);
}

TEST(TextRasterizer, WrapsAtSpacesAndBreaksLines) {
    TextRasterizer text;
    auto one = text.Render(Req("one line"));
    TextRequest wrapped = Req("the quick brown fox jumps over the lazy dog");
    wrapped.wrapWidth = 120;
    auto w = text.Render(wrapped);
    EXPECT_GT(w->lines, 2);
    EXPECT_LE(w->width, 120);
    // The height is a whole number of line heights, taken from a one-line text in the same size.
    EXPECT_EQ(w->height, one->height * w->lines);
    auto two = text.Render(Req("a\nb"));
    EXPECT_EQ(two->lines, 2);
    // A word longer than the width gets its own line rather than being cut.
    TextRequest longWord = Req("x Supercalifragilistic y");
    longWord.wrapWidth = 40;
    auto lw = text.Render(longWord);
    EXPECT_EQ(lw->lines, 3);
    EXPECT_GT(lw->width, 40);
}

TEST(TextRasterizer, BadTextAndUnknownTagsStillShow) {
    TextRasterizer text;
    // Empty text still gives a result that can be read, with a width of 0.
    EXPECT_EQ(text.Render(Req(""))->width, 0);
    // Invalid UTF-8 is drawn with replacement marks instead of failing.
    EXPECT_GT(text.Render(Req(std::string("ok \xff\xfe end")))->width, 20);
    TextRequest rich = Req("<b>x</b>");
    TextRequest plain = rich;
    plain.richText = false;
    // An unknown tag is drawn literally, so it measures the same with rich text switched off. The
    // colour tag below is consumed, leaving a lone "x" that is narrower than the literal
    // "<b>x</b>".
    EXPECT_EQ(text.Measure(rich), text.Measure(plain));
    EXPECT_LT(text.Measure(Req("<color=red>x</color>")).x, text.Measure(plain).x);
}

TEST(TextRasterizer, MissingFontsGiveAnErrorAndVisibleBoxes) {
    // Declared before the rasterizer so that it also catches lines logged while the fonts are
    // being opened.
    LogCapture log;
    TextRasterizer text("/nonexistent/NoSuchFont.ttf", "/nonexistent/NoDeva.ttf");
    auto r = text.Render(Req("abc"));
    EXPECT_TRUE(log.Contains("NoSuchFont.ttf")) << log.Text();
    ASSERT_GT(r->width, 0);
    // Looks for one fully opaque pixel of pure magenta, the colour of the boxes that stand in for
    // glyphs.
    bool magenta = false;
    const auto& px = r->texture->Pixels();
    for (size_t i = 0; i < px.rgba.size(); i += 4)
        magenta = magenta || (px.rgba[i] == 255 && px.rgba[i + 1] == 0 && px.rgba[i + 2] == 255 && px.rgba[i + 3] == 255);
    EXPECT_TRUE(magenta);
}

TEST(TextRasterizer, RendererPlacesTextByItsAnchor) {
    auto r = Renderer::CreateHeadless(200, 100);
    ASSERT_TRUE(r);
    // Draws "Hi" in the whole 200 x 100 frame with the given anchor and returns the leftmost
    // column, the rightmost column and the top row that are lit. Clearing to black first removes
    // the text of the call before.
    auto litColumns = [&](TextAnchor anchor) {
        r->Clear({0, 0, 0, 1});
        TextRequest q = Req("Hi");
        q.alignment = anchor;
        r->DrawText(q, {0, 0, 200, 100});
        const PixelBuffer px = r->ReadPixels();
        // The starting values lie outside the picture, so the first lit pixel replaces them. With
        // nothing drawn maxX stays -1, which the assertion on left[1] catches.
        int minX = 1000, maxX = -1, minRow = 1000;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                if (px.At(x, y)[0] > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minRow = std::min(minRow, y);
                }
        return std::array<int, 3>{minX, maxX, minRow};
    };
    const auto left = litColumns(TextAnchor::UpperLeft);
    const auto centre = litColumns(TextAnchor::MiddleCenter);
    const auto right = litColumns(TextAnchor::LowerRight);
    ASSERT_GE(left[1], 0) << "no text drawn";
    EXPECT_LT(left[0], 5);
    // The middle of the lit columns should be near 200 / 2 = 100; the tolerance of 4 covers the
    // uneven space around the glyphs.
    EXPECT_NEAR((centre[0] + centre[1]) / 2.0, 100.0, 4.0);
    EXPECT_GT(right[1], 190);
    // Rows count downward from the top, so upper, middle and lower anchors must give growing first
    // rows.
    EXPECT_LT(left[2], centre[2]);
    EXPECT_LT(centre[2], right[2]);
}

} // namespace
