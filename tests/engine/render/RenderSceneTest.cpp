// Headless frames of small scenes, checked pixel by pixel.
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace engine;

namespace {

// The picture is square, so width and height cover the same two world units at orthographic size
// 1.
constexpr int kW = 200, kH = 200;

// Channels from 0 to 255, widened to int so that tests can add and compare them as plain numbers.
struct Rgba {
    int r, g, b, a;
};

// A 200×200 picture seen by a camera of orthographic size 1: one world unit is 100 pixels and
// the world origin is the centre of the picture.
class RenderScene : public ::testing::Test {
protected:
    // The system is built on the renderer, so the renderer member has to stay declared before it:
    // members are initialised in declaration order, not in the order of this list.
    RenderScene() : renderer(Renderer::CreateHeadless(kW, kH)), system(*renderer) {
        h.engine.AddSystem(&system);
        auto* camObj = h.Create("Main Camera");
        camObj->tag = "MainCamera";
        // Ten units back along z, so that sprites placed at z = 0 lie in front of the camera.
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 1.0f;
        cam->backgroundColor = {0, 0, 0, 1};
    }
    // The engine holds a plain pointer to the system, and system is destroyed before h. Without
    // this call the engine would be left with a dangling pointer while h is torn down.
    ~RenderScene() override { h.engine.RemoveSystem(&system); }

    // Adds a square one world unit wide, which is 100 pixels under the default camera. At the
    // default position it covers pixels 50 to 150 both ways.
    SpriteRenderer* AddSprite(const std::string& name, glm::vec4 color, int order, glm::vec3 pos = {0, 0, 0}) {
        auto* g = h.Create(name);
        g->transform().SetPosition(pos);
        auto* s = g->AddComponent<SpriteRenderer>();
        // The texture is plain white, so the drawn colour is the tint itself. 100 pixels at 100
        // pixels per unit make the one unit.
        s->sprite = Sprite::Create(Texture::Solid(100, 100, 1, 1, 1, 1), 100.0f);
        s->color = color;
        s->sortingOrder = order;
        return s;
    }

    // Pixel at screen position (x, y), origin lower-left.
    Rgba At(int x, int y) {
        // The buffer stores the top row first, so y is turned round: y = 0 reads row 199.
        const auto* p = frame.At(x, kH - 1 - y);
        return {p[0], p[1], p[2], p[3]};
    }
    // Runs one engine frame and copies the picture into frame. At and RedRun read that copy, so a
    // change to the scene shows only after another Draw.
    void Draw() {
        h.Frame();
        frame = renderer->ReadPixels();
        ASSERT_EQ(frame.width, kW);
    }
    // Pixels along row y whose red channel is above half.
    int RedRun(int y) {
        // Half intensity is the limit, so a partly covered edge pixel counts only when it is
        // mostly red.
        int n = 0;
        for (int x = 0; x < kW; ++x) n += At(x, y).r > 128 ? 1 : 0;
        return n;
    }

    // Declared first and so destroyed last: the renderer and the system are gone before the
    // harness with its engine.
    testing_support::SceneHarness h;
    std::unique_ptr<Renderer> renderer;
    RenderSystem system;
    Camera* cam = nullptr;
    PixelBuffer frame;
};

TEST_F(RenderScene, SpriteLandsWhereTheCameraProjectsIt) {
    AddSprite("red", {1, 0, 0, 1}, 0, {0.5f, 0.0f, 0.0f});
    Draw();
    // One unit wide, centred at x = 0.5 units = pixel 150: covers 100..200.
    EXPECT_GT(At(150, 100).r, 250);
    EXPECT_GT(At(105, 100).r, 250);
    EXPECT_EQ(At(95, 100).r, 0);
    // The sprite spans rows 50 to 150, so row 45 is just below it.
    EXPECT_EQ(At(150, 45).r, 0);
    EXPECT_EQ(RedRun(100), 100);
    // Screen <-> world agree with what was drawn.
    EXPECT_NEAR(cam->WorldToScreenPoint({0.5f, 0, 0}).x, 150.0f, 1e-3f);
    // The z of a screen point is its distance from the camera: 10 in front of z = -10 gives world
    // z = 0. Pixel (100, 200) is the middle of the top edge, hence y = 1.
    const glm::vec3 w = cam->ScreenToWorldPoint({100, 200, 10});
    EXPECT_NEAR(w.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w.y, 1.0f, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    EXPECT_EQ(Screen::Width(), kW);
    EXPECT_EQ(Camera::Get(), cam);
}

// A run that takes its render system out between drawn frames keeps the screen size it was
// given; without one set the default stands; the renderer's size wins while it is there.
TEST_F(RenderScene, ScreenSizeWithoutTheRendererIsTheOneSet) {
    h.engine.RemoveSystem(&system);
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
    Screen::SetSizeWithoutRenderer(1080, 2400);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2400);
    h.engine.AddSystem(&system);
    // The size set by hand is still 1080 by 2400 at this point, but the registered renderer takes
    // precedence.
    EXPECT_EQ(Screen::Width(), kW);
    h.engine.RemoveSystem(&system);
    // Zero clears the size set by hand. Screen is reached through static calls, so a size left
    // behind could leak into other tests.
    Screen::SetSizeWithoutRenderer(0, 0);
    EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
    // Registered again so that the destructor finds the fixture in the state it expects.
    h.engine.AddSystem(&system);
}

TEST_F(RenderScene, BackgroundTintAndLayersFollowTheCamera) {
    cam->backgroundColor = {0, 0, 1, 1};
    auto* s = AddSprite("tinted", {0, 1, 0, 1}, 0);
    // Overlaps the green sprite and has the higher order, so at (140, 140) it would win if the
    // camera did not leave out its layer.
    auto* hidden = AddSprite("other layer", {1, 0, 0, 1}, 5, {0.5f, 0.5f, 0});
    hidden->gameObject().layer = 3;
    // Clears bit 3 and keeps every other layer visible, including the one the green sprite is on.
    cam->cullingMask = ~(1 << 3);
    Draw();
    EXPECT_EQ(At(5, 5).b, 255);
    const Rgba c = At(100, 100);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(At(140, 140).g, 255) << "the sprite on a culled layer was drawn";
    s->gameObject().SetActive(false);
    Draw();
    EXPECT_EQ(At(100, 100).b, 255) << "an inactive sprite was drawn";
}

TEST_F(RenderScene, TranslucentSpritesBlendOverWhatIsBelow) {
    cam->backgroundColor = {0, 0, 1, 1};
    // Half of the texture is half transparent; the sprite is also faded and tinted.
    PixelBuffer p(8, 1);
    for (int x = 0; x < 8; ++x) {
        auto* q = p.At(x, 0);
        q[0] = q[1] = q[2] = 255;
        q[3] = x < 4 ? 255 : 128;
    }
    auto* g = h.Create("glass");
    auto* s = g->AddComponent<SpriteRenderer>();
    // The texture is one texel high, so the sprite is only 12.5 pixels tall; row 100 runs through
    // its middle. The change from opaque to half transparent falls at x = 100.
    s->sprite = Sprite::Create(Texture::FromPixels(p), 8.0f);  // one unit wide, 100 px
    s->color = {1, 0, 0, 1};
    Draw();
    EXPECT_EQ(At(60, 100).r, 255);
    EXPECT_EQ(At(60, 100).b, 0);
    // Alpha 128/255 is about 0.502: red gives 255 × 0.502 = 128, and the blue behind keeps the
    // remaining 127.
    EXPECT_NEAR(At(140, 100).r, 128, 1);
    EXPECT_NEAR(At(140, 100).b, 127, 1);
    s->color = {1, 0, 0, 0.5f};
    Draw();
    EXPECT_NEAR(At(60, 100).r, 128, 1);
    // Texture alpha and tint alpha multiply: 0.502 × 0.5 = 0.251, which leaves red 64 and blue
    // 191.
    EXPECT_NEAR(At(141, 100).r, 64, 1);
    EXPECT_NEAR(At(141, 100).b, 191, 1);
    // Blending changes the colours, but the finished picture must stay fully opaque.
    EXPECT_EQ(At(141, 100).a, 255);
}

TEST_F(RenderScene, CamerasDrawInDepthOrderEachWithItsLayersAndSize) {
    AddSprite("world", {1, 0, 0, 1}, 0);
    // The main view reaches from x = -1 to 1, so x = 10 is far outside it. The order of -100 shows
    // that sorting works within one camera: this sprite still covers the red one, because its
    // camera draws later.
    auto* ui = AddSprite("overlay layer", {0, 1, 0, 1}, -100, {10, 0, 0});  // far right of the main view
    ui->gameObject().layer = 5;
    cam->cullingMask = ~(1 << 5);
    // Created first but deeper: drawn after the main camera, without clearing, at half the zoom.
    auto* second = h.Create("Overlay Camera");
    second->transform().SetPosition({10, 0, -10});
    auto* top = second->AddComponent<Camera>();
    // Size 2 shows four units over 200 pixels, 50 pixels per unit, so the sprite covers 75 to 125.
    // Pixel 70 therefore belongs to the first camera's red square, which starts at 50.
    top->orthographicSize = 2.0f;
    top->depth = 1;
    top->clearFlags = Camera::ClearFlags::Nothing;
    top->cullingMask = 1 << 5;
    Draw();
    // The layer-5 sprite seen by the second camera: 1 unit = 50 px, centred.
    EXPECT_EQ(At(100, 100).g, 255);
    EXPECT_EQ(At(100, 100).r, 0);
    EXPECT_EQ(At(70, 100).r, 255) << "the first camera's picture must stay under the second";
    EXPECT_EQ(At(70, 100).g, 0);
    top->depth = -1;  // now the main camera clears over it
    Draw();
    EXPECT_EQ(At(100, 100).r, 255);
    EXPECT_EQ(At(100, 100).g, 0);
    // Neither a second camera nor its changed depth may alter which one counts as the main camera.
    EXPECT_EQ(Camera::Get(), cam);
}

TEST_F(RenderScene, SortingOrderDecidesWhatIsOnTop) {
    // Created first but ordered later: red must end up on top; then the orders swap.
    auto* red = AddSprite("red", {1, 0, 0, 1}, 2);
    auto* blue = AddSprite("blue", {0, 0, 1, 1}, 1);
    Draw();
    EXPECT_EQ(At(100, 100).r, 255);
    EXPECT_EQ(At(100, 100).b, 0);
    red->sortingOrder = 0;
    Draw();
    EXPECT_EQ(At(100, 100).b, 255);
    // Equal orders: the farther one (larger z) is drawn first, so the nearer shows.
    red->sortingOrder = 1;
    // With the camera at z = -10, red is now 9 units away and blue 11, while both have order 1.
    red->transform().SetPosition({0, 0, -1});
    blue->transform().SetPosition({0, 0, 1});
    Draw();
    EXPECT_EQ(At(100, 100).r, 255);
}

TEST_F(RenderScene, TurningAboutTheVerticalAxisNarrowsTheSprite) {
    auto* s = AddSprite("red", {1, 0, 0, 1}, 0);
    struct Case {
        float degrees;
        int width;
    };
    // The visible width is 100 times the cosine of the angle without its sign: 60 and -60 degrees
    // give 50, 90 gives 0. At 180 degrees the back is seen, and it must be drawn as well.
    for (Case c : {Case{0, 100}, Case{60, 50}, Case{-60, 50}, Case{180, 100}, Case{90, 0}}) {
        s->transform().SetEulerAngles({0, c.degrees, 0});
        Draw();
        EXPECT_NEAR(RedRun(100), c.width, 2) << c.degrees << " degrees";
        // The height stays.
        if (c.width > 0) {
            int col = 0;
            // Counts along the column through the turning axis, which stays covered at every angle
            // except edge-on.
            for (int y = 0; y < kH; ++y) col += At(100, y).r > 128 ? 1 : 0;
            EXPECT_EQ(col, 100) << c.degrees << " degrees";
        }
    }
}

TEST_F(RenderScene, NegativeScaleAndFlipMirrorThePicture) {
    // Left half red, right half green.
    PixelBuffer p(2, 1);
    p.At(0, 0)[0] = 255; p.At(0, 0)[3] = 255;
    p.At(1, 0)[1] = 255; p.At(1, 0)[3] = 255;
    auto tex = Texture::FromPixels(p);
    // Without this the two texels would blend into each other across the middle instead of meeting
    // in a sharp border.
    tex->SetSmooth(false);
    auto* g = h.Create("halves");
    auto* s = g->AddComponent<SpriteRenderer>();
    s->sprite = Sprite::Create(tex, 2.0f);  // one unit wide
    Draw();
    EXPECT_GT(At(70, 100).r, 200);
    EXPECT_GT(At(130, 100).g, 200);
    g->transform().SetLocalScale({-1, 1, 1});
    Draw();
    EXPECT_GT(At(70, 100).g, 200);
    EXPECT_GT(At(130, 100).r, 200);
    // The negative scale is still in force, so the two mirrorings cancel each other.
    s->flipX = true;  // flipped twice: back to normal
    Draw();
    EXPECT_GT(At(70, 100).r, 200);
    // A quarter turn counter-clockwise puts the left (red) half at the bottom.
    g->transform().SetLocalScale({1, 1, 1});
    s->flipX = false;
    g->transform().SetEulerAngles({0, 0, 90});
    Draw();
    // Unturned, the sprite is 100 wide and 50 high; turned, it spans columns 75 to 125 and rows 50
    // to 150. Row 85 lies in the lower half and row 115 in the upper one.
    EXPECT_GT(At(100, 85).r, 200);
    EXPECT_GT(At(100, 115).g, 200);
    // Column 70 was covered before the turn and lies outside the turned sprite's 75 to 125.
    EXPECT_EQ(At(70, 100).r + At(70, 100).g, 0) << "a turned sprite kept its width";
}

TEST_F(RenderScene, WorldDrawablesSortWithSpritesAndOverlaysComeLast) {
    AddSprite("red", {1, 0, 0, 1}, 1);
    // The returned number identifies the drawable when its order is changed and when it is
    // removed.
    const int below = system.AddWorldDrawable(0, [](Renderer& r, const Camera&) {
        r.FillRect({0, 0, kW, kH}, {0, 1, 0, 1});
    });
    Draw();
    EXPECT_EQ(At(100, 100).r, 255);
    EXPECT_EQ(At(10, 10).g, 255);
    system.SetWorldDrawableOrder(below, 1);  // same order as the sprite: drawn after it
    Draw();
    EXPECT_EQ(At(100, 100).g, 255);
    std::vector<int> calls;
    // Registered before the UI overlay although it must be drawn after it, so the test shows that
    // the order value decides and not the order of registration.
    system.AddOverlay(RenderSystem::kOverlayAds, [&](Renderer& r) {
        calls.push_back(2);
        r.FillRect({0, 0, 20, 20}, {1, 1, 1, 1});
    });
    system.AddOverlay(RenderSystem::kOverlayUI, [&](Renderer& r) {
        calls.push_back(1);
        r.FillRect({0, 0, 20, 20}, {1, 0, 0, 1});
    });
    system.RemoveWorldDrawable(below);
    Draw();
    EXPECT_EQ((std::vector<int>{1, 2}), calls);
    // White over red has green at 255; red on top would leave it at 0.
    EXPECT_EQ(At(5, 5).g, 255) << "the ad overlay must cover the UI";
    EXPECT_EQ(At(5, 5).b, 255);
    // This pixel lies below the sprite and to the right of both overlays, so only the removed
    // drawable could have coloured it.
    EXPECT_EQ(At(50, 10).g, 0) << "a removed drawable was drawn";
}

TEST_F(RenderScene, FailingDrawersAreLoggedAndTheFrameGoesOn) {
    // Has the lower order and so runs first; the exception must not keep the overlay after it from
    // being drawn.
    system.AddOverlay(0, [](Renderer&) { throw std::runtime_error("broken canvas"); });
    system.AddOverlay(1, [](Renderer& r) { r.FillRect({0, 0, 10, 10}, {0, 1, 0, 1}); });
    Draw();
    EXPECT_TRUE(h.log.Contains("broken canvas"));
    EXPECT_EQ(At(5, 5).g, 255);
}

TEST_F(RenderScene, PostEffectSeesTheCameraPictureBeforeOverlays) {
    AddSprite("red", {1, 0, 0, 1}, 0);
    system.AddOverlay(0, [](Renderer& r) { r.FillRect({0, 0, 10, 10}, {0, 1, 0, 1}); });
    // Starts at a value no channel can have, so an effect that never ran fails the check.
    int seen = -1;
    system.AddPostEffect([&](PixelBuffer& p) {
        seen = p.At(100, 100)[0];
        // Works on the buffer in place, four bytes per pixel, and what it leaves there is the
        // picture that goes on. The red square therefore ends up blue.
        for (size_t i = 0; i < p.rgba.size(); i += 4) std::swap(p.rgba[i], p.rgba[i + 2]);  // red <-> blue
    });
    Draw();
    EXPECT_EQ(seen, 255);
    EXPECT_EQ(At(100, 100).b, 255);
    EXPECT_EQ(At(100, 100).r, 0);
    EXPECT_EQ(At(5, 5).g, 255) << "the overlay must be drawn after the effect";
}

TEST_F(RenderScene, ScreenshotAtTwiceTheSize) {
    AddSprite("red", {1, 0, 0, 1}, 0);
    system.SetCaptureFolder(h.DataDir());
    // Only asks for the picture; the file is looked for after the next Draw.
    ScreenCapture::CaptureScreenshot("shot_1.png", 2);
    Draw();
    ASSERT_EQ(system.Captures().size(), 1u);
    const std::string path = system.Captures()[0];
    EXPECT_EQ(std::filesystem::path(path).filename(), "shot_1.png");
    PixelBuffer png = LoadImagePixels(path);
    ASSERT_EQ(png.width, 2 * kW);
    ASSERT_EQ(png.height, 2 * kH);
    // At twice the size the sprite covers 100 to 300, so column 90 is outside and column 110
    // inside. Merely placing the normal picture on a larger canvas would not give these edges.
    EXPECT_EQ(png.At(200, 200)[0], 255);
    EXPECT_EQ(png.At(90, 200)[0], 0);
    EXPECT_EQ(png.At(110, 200)[0], 255);
    EXPECT_TRUE(h.log.Contains("shot_1.png"));
}

TEST_F(RenderScene, BrokenPlacementsDrawNothingAndHarmNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    AddSprite("nan", {0, 1, 0, 1}, 5, {nan, 0, 0});
    AddSprite("inf", {0, 1, 0, 1}, 5)->transform().SetLocalScale({inf, 1, 1});
    // A finite but enormous sprite may fill the whole picture. It is blue and ordered below red,
    // so the checks for red at (150, 150) and for no green at (50, 50) hold either way.
    AddSprite("huge", {0, 0, 1, 1}, 6)->transform().SetLocalScale({1e30f, 1e30f, 1});
    AddSprite("tiny", {0, 1, 0, 1}, 7)->transform().SetLocalScale({1e-30f, 1e-30f, 1});
    AddSprite("red", {1, 0, 0, 1}, 8, {0.5f, 0.5f, 0});
    auto* s = AddSprite("nan tint", {nan, nan, nan, nan}, 9);
    Draw();
    EXPECT_EQ(At(150, 150).r, 255);
    EXPECT_EQ(At(50, 50).g, 0);
    s->color = {1, 1, 1, 1};
    // No pixels are compared from here on: with no usable view size, the frame just has to finish
    // and come back at the right width.
    cam->orthographicSize = nan;
    Draw();
    cam->orthographicSize = 0;
    Draw();
}

TEST_F(RenderScene, MissingSpriteIsMagentaAndNullSpriteDrawsNothing) {
    auto* s = AddSprite("placeholder", {1, 1, 1, 1}, 0);
    // The white tint leaves the placeholder's own magenta unchanged.
    s->sprite = Sprite::Placeholder();
    auto* none = AddSprite("none", {1, 1, 1, 1}, 1, {0.7f, 0.7f, 0});
    none->sprite = nullptr;
    Draw();
    const Rgba c = At(100, 100);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(At(170, 170).r, 0);
}

} // namespace

namespace {

TEST(TextureTest, InconsistentPixelBuffersAreRefusedWithAWarning) {
    engine::LogCapture log;
    PixelBuffer bad;
    bad.width = 4;
    bad.height = 4;
    // A 4 by 4 picture needs 4 × 4 × 4 = 64 bytes, so 10 contradict the stated size.
    bad.rgba.resize(10);
    auto t = Texture::FromPixels(bad, "bad");
    // The caller still gets a usable 1 by 1 texture instead of null.
    EXPECT_EQ(t->width(), 1);
    EXPECT_EQ(log.Count("bad", LogLevel::Warning), 1);
    t->SetPixels(PixelBuffer(2, 3));
    EXPECT_EQ(t->height(), 3);
    // Taken after the accepted change to 2 by 3. A refused buffer must leave the version as well
    // as the size untouched, so the texture does not look changed.
    const auto version = t->Version();
    t->SetPixels(bad);
    EXPECT_EQ(t->Version(), version);
    EXPECT_EQ(t->height(), 3);
    EXPECT_EQ(log.Count("refused", LogLevel::Warning), 1);
}

} // namespace

namespace {

TEST(RenderSystemTest, DrawersMayRegisterAndRemoveWhileDrawing) {
    testing_support::SceneHarness h;
    auto renderer = Renderer::CreateHeadless(20, 20);
    RenderSystem system(*renderer);
    h.engine.AddSystem(&system);
    int added = 0, late = 0;
    int self = 0;
    // The drawer captures self by reference because its number exists only once AddOverlay has
    // returned; it is read later, during the first frame.
    self = system.AddOverlay(0, [&](Renderer&) {
        // Removes the drawer while it is still running. The lines after it use its captures, so
        // the system has to keep the running function alive until it returns.
        system.RemoveOverlay(self);
        system.AddOverlay(1, [&](Renderer&) { ++late; });
        ++added;
    });
    h.RunFrames(3);
    EXPECT_EQ(added, 1);
    // The new overlay is added in frame 1 but does not run in that frame; frames 2 and 3 give the
    // two calls.
    EXPECT_EQ(late, 2);
    // The system is a local variable and dies before the harness, so the engine has to let go of
    // it first.
    h.engine.RemoveSystem(&system);
}

} // namespace
