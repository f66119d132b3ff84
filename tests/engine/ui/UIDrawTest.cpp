/*
 * Builds small UI scenes and checks what the UI system makes of them. The earlier tests run a
 * frame, then call Draw with a recording painter, which collects quads, clips and rasterising
 * requests instead of pixels. That painter adds up over several draws, so a test clears it or
 * compares differences. The last two tests register a render system and a UI system with the
 * harness, let the frame itself do the drawing and read the pixels back from a headless renderer.
 */
#include "UITestScene.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace engine;
using ui_test::RecordingPainter;
using ui_test::UITestScene;

// The main canvas is created before Low but has the higher order, 2 against 1, so drawing in
// creation order would put the blue backdrop last and fail. Four images give three quads because
// the disabled one adds none.
TEST(UIDrawTest, CanvasesDrawInSortingOrderAndChildrenOverParents) {
    UITestScene s;
    s.canvas->sortingOrder = 2;
    auto* panel = s.Element("Panel", {270, 480}, {200, 200});
    panel->GetComponent<Image>()->color = {1, 0, 0, 1};
    s.Element("Dot", {0, 0}, {10, 10}, panel)->GetComponent<Image>()->color = {0, 1, 0, 1};
    auto* hidden = s.Element("Off", {0, 0}, {10, 10}, panel);
    hidden->GetComponent<Image>()->SetEnabled(false);
    GameObject* low = s.h.Create("Low");
    low->AddComponent<RectTransform>();
    low->AddComponent<Canvas>()->sortingOrder = 1;
    s.Element("Backdrop", {0, 0}, {540, 960}, low)->GetComponent<Image>()->color = {0, 0, 1, 1};
    s.h.Frame();

    RecordingPainter p;
    s.ui.Draw(s.h.engine, p);
    ASSERT_EQ(p.quads.size(), 3u);
    EXPECT_EQ(p.quads[0].color, glm::vec4(0, 0, 1, 1));   // the lower canvas first
    EXPECT_EQ(p.quads[1].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(p.quads[2].color, glm::vec4(0, 1, 0, 1));
    // Corners are in screen pixels: a 200 × 200 panel centred at (270, 480) reaches 100 to each
    // side, from (170, 380) to (370, 580).
    EXPECT_EQ(p.quads[1].corners[0], glm::vec2(170, 380));
    EXPECT_EQ(p.quads[1].corners[2], glm::vec2(370, 580));
}

TEST(UIDrawTest, ButtonTintsItsGraphicAndMasksClip) {
    UITestScene s;
    auto* view = s.Element("View", {270, 480}, {100, 100});
    view->AddComponent<RectMask2D>();
    auto* go = s.Element("Button", {0, 0}, {50, 50}, view);
    auto* button = go->AddComponent<Button>();
    go->GetComponent<Image>()->color = {1, 1, 1, 0.5f};
    s.h.Frame();
    s.Press({270, 480});
    RecordingPainter p;
    s.ui.Draw(s.h.engine, p);
    ASSERT_EQ(p.quads.size(), 2u);
    EXPECT_EQ(p.quads[1].color, glm::vec4(0.78f, 0.78f, 0.78f, 0.5f));   // colour × pressed tint
    ASSERT_EQ(p.clips.size(), 1u);
    // A clip is x, y, width and height: 270 − 50 = 220 and 480 − 50 = 430 for the 100 × 100 view.
    EXPECT_EQ(p.clips[0], glm::vec4(220, 430, 100, 100));
    s.Release({270, 480});
    button->interactable = false;
    s.h.Frame();
    // Without this the quads of the first Draw would stay in front, and quads[1] would still be
    // the pressed button.
    p.quads.clear();
    s.ui.Draw(s.h.engine, p);
    // The disabled tint has an alpha of 0.5 that multiplies the image's own: 0.5 × 0.5 = 0.25.
    EXPECT_EQ(p.quads[1].color, glm::vec4(0.78f, 0.78f, 0.78f, 0.25f));
}

// One label and one painter serve the whole test, and the changes pile up: each row starts from
// the state the former rows left. "same text" therefore has to stand before "text", while the
// label still says Hello.
TEST(UIDrawTest, TextIsRenderedAgainOnlyWhenItsPictureChanges) {
    UITestScene s;
    GameObject* g = s.h.Create("Label", &s.root->transform());
    g->AddComponent<RectTransform>()->SetSizeDelta({300, 60});
    auto* text = g->AddComponent<Text>();
    text->SetText("Hello");
    RecordingPainter p;
    auto draw = [&] {
        s.h.Frame();
        s.ui.Draw(s.h.engine, p);
    };
    draw();
    draw();
    EXPECT_EQ(text->RenderCount(), 1);
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool rerender;
    } changes[] = {
        {"alpha", [&] { text->color.a = 0.3f; }, false},
        {"position", [&] { g->transform().SetLocalPosition({40, 10, 0}); }, false},
        {"same text", [&] { text->SetText("Hello"); }, false},
        {"text", [&] { text->SetText("नमस्ते"); }, true},
        {"colour", [&] { text->color.r = 0.2f; }, true},
        {"size", [&] { text->fontSize = 30; }, true},
        {"wrap width", [&] { g->GetComponent<RectTransform>()->SetSizeDelta({200, 60}); }, true},
        {"alignment", [&] { text->alignment = TextAnchor::MiddleCenter; }, true},
        {"canvas scale", [&] { s.canvas->constantScaleFactor = 2.0f; }, true},
    };
    for (auto& c : changes) {
        // RenderCount runs on through the table, so each row is judged by the difference. Two
        // draws follow the change: the first may render once, the second must not render again.
        int before = text->RenderCount();
        c.apply();
        draw();
        draw();
        EXPECT_EQ(text->RenderCount() - before, c.rerender ? 1 : 0) << c.what;
    }
    EXPECT_EQ(p.rasterized, text->RenderCount());
}

// Two counts tell the outcome: images show up as quads, labels only as rasterising requests, since
// the recording painter returns text without a texture. A real cover leaves one quad and one
// label; otherwise the green image and the two labels beneath are there as well.
TEST(UIDrawTest, WhatAnOpaqueElementOverTheWholeScreenHidesIsNotDrawnNorRasterised) {
    // A lower canvas with a label, then on the main canvas an image, a label, the cover and a
    // label over it: with a real cover only the cover and what follows it are drawn.
    PixelBuffer holed(4, 4);
    for (size_t i = 0; i < holed.rgba.size(); ++i) holed.rgba[i] = 255;
    // A texel takes four bytes with alpha last, so index 3 is the first texel's alpha. A single
    // 254 must be enough to stop the sprite hiding anything.
    holed.rgba[3] = 254;  // one texel not quite opaque
    struct Case {
        const char* what;
        std::function<void(GameObject& cover, Image& image)> make;
        bool hides;
    } cases[] = {
        {"a plain colour", [](GameObject&, Image&) {}, true},
        {"an opaque sprite", [](GameObject&, Image& i) { i.sprite = Sprite::Create(Texture::Solid(4, 4, 1, 0, 0, 1)); }, true},
        {"larger than the screen", [](GameObject& g, Image&) { g.GetComponent<RectTransform>()->SetSizeDelta({600, 1000}); }, true},
        {"a sprite with a translucent texel", [&](GameObject&, Image& i) { i.sprite = Sprite::Create(Texture::FromPixels(holed)); }, false},
        {"a faded colour", [](GameObject&, Image& i) { i.color.a = 0.99f; }, false},
        {"a pixel short", [](GameObject& g, Image&) { g.GetComponent<RectTransform>()->SetSizeDelta({540, 959}); }, false},
        {"turned", [](GameObject& g, Image&) {
             // The turned square still covers the screen: its sides lie 1000 from the centre, the
             // screen's corners only about 551. So it is the rotation that rules it out as a
             // cover, not a gap.
             g.GetComponent<RectTransform>()->SetSizeDelta({2000, 2000});
             g.transform().SetLocalEulerAngles({0, 0, 10});
         }, false},
        {"letterboxed", [](GameObject&, Image& i) {
             // The sprite is twice as wide as it is high, so keeping its aspect in 540 × 960 gives
             // 540 × 270, with bands left open above and below.
             i.sprite = Sprite::Create(Texture::Solid(4, 2, 1, 0, 0, 1));
             i.preserveAspect = true;
         }, false},
        {"disabled", [](GameObject&, Image& i) { i.SetEnabled(false); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        UITestScene s;
        s.canvas->sortingOrder = 1;
        GameObject* low = s.h.Create("Low");
        low->AddComponent<RectTransform>();
        low->AddComponent<Canvas>()->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        auto label = [&](const char* name, GameObject* parent) {
            GameObject* g = s.h.Create(name, &parent->transform());
            g->AddComponent<RectTransform>()->SetSizeDelta({300, 60});
            g->AddComponent<Text>()->SetText(name);
        };
        label("Low label", low);
        s.Element("Under", {100, 100}, {50, 50})->GetComponent<Image>()->color = {0, 1, 0, 1};
        label("Under label", s.root);
        GameObject* cover = s.Element("Cover", {270, 480}, {540, 960});
        auto* image = cover->GetComponent<Image>();
        image->color = {0, 0, 1, 1};
        c.make(*cover, *image);
        label("Over label", s.root);
        s.h.Frame();
        RecordingPainter p;
        s.ui.Draw(s.h.engine, p);
        const size_t coverQuads = image->Enabled() ? 1 : 0;
        EXPECT_EQ(p.quads.size(), c.hides ? coverQuads : 1 + coverQuads);
        EXPECT_EQ(p.rasterized, c.hides ? 1 : 3) << "labels rasterised";
        if (c.hides) {
            // The image under the cover is green with no blue, so this proves that the one quad
            // left is the cover.
            EXPECT_EQ(p.quads[0].color.b, 1.0f);
        }
    }
}

// The masked image is opaque and spans the screen, yet the mask keeps it from counting as a cover;
// if it counted, the low cover and the view would drop out and three quads would remain. The low
// cover is drawn first, so it has nothing beneath it to hide.
TEST(UIDrawTest, ACoverInsideAMaskOrOnALowerCanvasHidesNothingAbove) {
    UITestScene s;
    GameObject* view = s.Element("View", {270, 480}, {540, 960});
    view->AddComponent<RectMask2D>();
    // Half transparent, so that the view's own image is no cover either; an opaque one could hide
    // the low canvas and change the count.
    view->GetComponent<Image>()->color = {1, 1, 1, 0.5f};
    s.Element("Masked cover", {0, 0}, {540, 960}, view)->GetComponent<Image>()->color = {0, 0, 1, 1};
    s.Element("Top", {100, 100}, {10, 10})->GetComponent<Image>()->color = {0, 1, 0, 1};
    GameObject* high = s.h.Create("High");
    high->AddComponent<RectTransform>();
    auto* highCanvas = high->AddComponent<Canvas>();
    highCanvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    highCanvas->sortingOrder = 5;
    s.Element("Dot", {0, 0}, {10, 10}, high)->GetComponent<Image>()->color = {1, 0, 0, 1};
    GameObject* lowCover = s.h.Create("Low");
    lowCover->AddComponent<RectTransform>();
    lowCover->AddComponent<Canvas>()->sortingOrder = -5;
    s.Element("Low cover", {0, 0}, {2000, 2000}, lowCover)->GetComponent<Image>()->color = {1, 1, 0, 1};
    s.h.Frame();
    RecordingPainter p;
    s.ui.Draw(s.h.engine, p);
    EXPECT_EQ(p.quads.size(), 5u) << "the low cover, the view, its masked cover, the top image and the dot";
}

TEST(UIDrawTest, HeadlessFrameShowsImagesTextAndTint) {
    testing_support::SceneHarness h;
    auto renderer = Renderer::CreateHeadless(200, 200);
    ASSERT_NE(renderer, nullptr);
    RenderSystem rs(*renderer);
    UISystem ui;   // measures the renderer's screen
    h.engine.AddSystem(&rs);
    h.engine.AddSystem(&ui);
    GameObject* root = h.Create("Canvas");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {400, 400};   // scale 0.5: 400 × 400 canvas units
    GameObject* img = h.Create("Red", &root->transform());
    auto* rt = img->AddComponent<RectTransform>();
    rt->SetSizeDelta({200, 100});                // 100 × 50 pixels
    rt->SetAnchoredPosition({-100, 100});        // centred at pixel (50, 150)
    auto* image = img->AddComponent<Image>();
    image->sprite = Sprite::Create(Texture::Solid(8, 8, 1, 0, 0, 1), 100.0f);
    auto* button = img->AddComponent<Button>();
    GameObject* label = h.Create("Label", &root->transform());
    label->AddComponent<RectTransform>()->SetSizeDelta({400, 100});   // the picture's middle band
    auto* text = label->AddComponent<Text>();
    text->SetText("Tilt & Sip");
    text->fontSize = 40;
    text->alignment = TextAnchor::MiddleCenter;

    // Takes y counted upwards, as the canvas does, while the buffer's rows run from the top: y =
    // 150 reads row 49.
    auto at = [&](const PixelBuffer& px, int x, int y) { return px.At(x, 199 - y); };
    h.Frame();
    PixelBuffer frame = renderer->ReadPixels();
    ASSERT_EQ(frame.width, 200);
    EXPECT_EQ(at(frame, 50, 150)[0], 255);   // the image, full red
    EXPECT_EQ(at(frame, 50, 150)[1], 0);
    EXPECT_EQ(at(frame, 120, 150)[0], 0);    // beside it
    int lit = 0;
    // The label is 100 units high, 50 pixels, and so spans y 75 to 125. The scan stays inside that
    // band and below the red image, which begins at 125, so only glyphs are counted.
    for (int y = 80; y < 120; ++y)
        for (int x = 0; x < 200; ++x) lit += at(frame, x, y)[0] > 128 ? 1 : 0;
    EXPECT_GT(lit, 100) << "the label's glyphs";
    EXPECT_EQ(renderer->Text().RasterCount(), 1u);

    // As a layout element the label asks for its text's size (in canvas units).
    TextRequest unwrapped;
    // The request is in pixels and PreferredWidth in canvas units, hence the factor of 2 below at
    // scale 0.5.
    unwrapped.text = "Tilt & Sip";
    unwrapped.fontSize = 20;   // 40 units at scale 0.5
    unwrapped.alignment = TextAnchor::MiddleCenter;
    glm::ivec2 measured = renderer->Text().Measure(unwrapped);
    EXPECT_NEAR(text->PreferredWidth(), measured.x * 2.0f, 1e-3f);
    EXPECT_GT(text->PreferredHeight(), 20.0f);

    button->interactable = false;
    h.Frame();
    frame = renderer->ReadPixels();
    // Tint 0.78 and alpha 0.5 over black: 255 × 0.78 × 0.5 is about 99.
    EXPECT_NEAR(at(frame, 50, 150)[0], 0.78 * 0.5 * 255, 3) << "disabled tint, half transparent over black";
    // Drawing the label took one raster, and the Measure and preferred-size calls above took one
    // more between them; the second frame adds none.
    EXPECT_EQ(renderer->Text().RasterCount(), 2u) << "an unchanged label is not rasterised again (one measure)";
    // Both systems are locals declared after the harness, so they are destroyed before it and have
    // to be unregistered first.
    h.engine.RemoveSystem(&ui);
    h.engine.RemoveSystem(&rs);
}

TEST(UIDrawTest, CameraCanvasIsDrawnByItsCameraAmongTheSprites) {
    testing_support::SceneHarness h;
    auto renderer = Renderer::CreateHeadless(100, 100);
    ASSERT_NE(renderer, nullptr);
    RenderSystem rs(*renderer);
    UISystem ui;
    h.engine.AddSystem(&rs);
    h.engine.AddSystem(&ui);
    GameObject* camObject = h.Create("Camera");
    camObject->transform().SetPosition({0, 0, -10});
    auto* camera = camObject->AddComponent<Camera>();
    camera->orthographicSize = 5;
    camera->backgroundColor = {0, 0, 0, 1};
    // A blue sprite of 2 x 2 units in the middle, at sorting order 0.
    GameObject* sprite = h.Create("Sprite");
    auto* sr = sprite->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(Texture::Solid(20, 20, 0, 0, 1, 1), 10.0f);
    // A red background canvas over the whole screen.
    GameObject* root = h.Create("Background");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->sortingOrder = -100;
    canvas->referenceResolution = {100, 100};
    GameObject* img = h.Create("Red", &root->transform());
    auto* rt = img->AddComponent<RectTransform>();
    // Anchors from 0 to 1 with a zero size delta stretch the image over its whole parent, whatever
    // size the canvas has.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    img->AddComponent<Image>()->color = {1, 0, 0, 1};

    struct Case {
        int order;
        bool withCamera;
        glm::ivec3 centre, corner;
    };
    const Case cases[] = {
        {-100, true, {0, 0, 255}, {255, 0, 0}},   // behind the sprite
        {100, true, {255, 0, 0}, {255, 0, 0}},    // in front of it
        {-100, false, {255, 0, 0}, {255, 0, 0}},  // no camera: an overlay after the cameras
    };
    for (const auto& c : cases) {
        canvas->sortingOrder = c.order;
        canvas->worldCamera = c.withCamera ? camera : nullptr;
        // The scene is shared by the rows, so the pixels are read from the second frame run with
        // the new order and camera, not from one drawn for the row before.
        h.Frame();
        h.Frame();
        PixelBuffer frame = renderer->ReadPixels();
        // No y flip is needed here: the picture looks the same from the top and from the bottom.
        for (auto [p, want] : {std::pair{glm::ivec2(50, 50), c.centre}, std::pair{glm::ivec2(5, 5), c.corner}}) {
            const auto* px = frame.At(p.x, p.y);
            EXPECT_EQ(glm::ivec3(px[0], px[1], px[2]), want) << "order " << c.order << " camera " << c.withCamera;
        }
    }
    h.engine.RemoveSystem(&ui);
    h.engine.RemoveSystem(&rs);
}
