/*
 * Builds a scene that shows sprites, moving components and overlay text together. The disc,
 * gradient and cup pictures are painted pixel by pixel at start-up, turned into textures and
 * sprites, and shared by the objects that show them. BuildRenderDemo places the camera and the
 * objects once. After that Spin and Bob move them through their transforms, while DemoLabels draws
 * its text from a callback registered with the render system.
 */
#include "app/RenderDemo.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using engine::PixelBuffer;
using engine::Sprite;
using engine::Texture;

// Stores one colour as four bytes. Channels are clamped first because converting an out-of-range
// float to a byte is undefined, and the added 0.5 rounds to nearest: 0.25 becomes 63.75 + 0.5 and
// is stored as 64. Callers keep x and y inside the buffer.
void Put(PixelBuffer& p, int x, int y, glm::vec4 c) {
    auto* q = p.At(x, y);
    for (int k = 0; k < 4; ++k) q[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A white disc with a soft edge, to be tinted.
std::shared_ptr<Texture> Disc(int size) {
    PixelBuffer p(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances run from pixel centres, hence the 0.5. Alpha falls from 1 to 0 over the
            // last pixel of radius: at size 128 the leftmost pixel of row 64 lies about 63.5 from
            // the centre and gets about 0.5, while a corner at about 89.8 clamps to 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            Put(p, x, y, {1, 1, 1, std::clamp(r - d, 0.0f, 1.0f)});
        }
    return Texture::FromPixels(p, "disc");
}

// Dividing by h - 1 lets the last row reach the bottom colour exactly, so h must be at least 2; a
// height of 1 would divide zero by zero.
std::shared_ptr<Texture> Gradient(int w, int h, glm::vec4 top, glm::vec4 bottom) {
    PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Put(p, x, y, glm::mix(top, bottom, static_cast<float>(y) / static_cast<float>(h - 1)));
    return Texture::FromPixels(p, "gradient");
}

// A glass: a trapezoid with a light rim and a coloured drink filling its lower part.
std::shared_ptr<Texture> Cup(int w, int h) {
    PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(h - 1);  // 0 at the rim
        const float half = w * (0.5f - 0.12f * t);
        for (int x = 0; x < w; ++x) {
            const float dx = std::abs(x + 0.5f - w * 0.5f);
            glm::vec4 c{0, 0, 0, 0};
            if (dx < half) {
                c = {0.85f, 0.93f, 1.0f, 0.25f};
                if (t > 0.35f) c = glm::mix(glm::vec4(1.0f, 0.45f, 0.2f, 0.95f), glm::vec4(0.9f, 0.15f, 0.35f, 0.95f), t);
                // Tested last so that the glass covers the drink: a 6-pixel wall on either side
                // and the bottom seven rows, 253 to 259 when h is 260.
                if (half - dx < 6 || y > h - 8) c = {0.95f, 0.98f, 1.0f, 0.9f};
            }
            Put(p, x, y, c);
        }
    }
    return Texture::FromPixels(p, "cup");
}

// Adds the turn for the elapsed frame time to the local angles, so the speed does not depend on
// the frame rate: at 90 degrees per second a 20 ms frame adds 1.8 degrees.
class Spin : public engine::Component {
    ENGINE_COMPONENT(Spin)
public:
    glm::vec3 degreesPerSecond{0, 0, 90};
    void Update() override {
        transform().SetLocalEulerAngles(transform().LocalEulerAngles() + degreesPerSecond * engine::Time::DeltaTime());
    }
};

// Rebuilds the position from home on each update instead of adding to it, so no error piles up.
// Start records home, so the object must stand in its place by then; a position set later is
// overwritten. At speed 2 a full swing takes about 3.14 seconds.
class Bob : public engine::Component {
    ENGINE_COMPONENT(Bob)
public:
    float amplitude = 0.3f, speed = 2.0f, phase = 0;
    glm::vec3 home{0};
    void Start() override { home = transform().LocalPosition(); }
    void Update() override {
        const float t = static_cast<float>(engine::Time::TimeSinceStart());
        transform().SetLocalPosition(home + glm::vec3(0, amplitude * std::sin(t * speed + phase), 0));
    }
};

// Screen-space text of the demo, drawn as a UI overlay.
class DemoLabels : public engine::Component {
    ENGINE_COMPONENT(DemoLabels)
public:
    // The callback holds a plain this pointer, so OnDisable must remove it before the component
    // goes away. An overlay_ of 0 stands for no registration, which is also what remains when
    // there is no render system.
    void OnEnable() override {
        if (auto* rs = engine::RenderSystem::Get())
            overlay_ = rs->AddOverlay(engine::RenderSystem::kOverlayUI, [this](engine::Renderer& r) { Draw(r); });
    }
    void OnDisable() override {
        if (auto* rs = engine::RenderSystem::Get(); rs && overlay_) rs->RemoveOverlay(overlay_);
        overlay_ = 0;
    }
    unsigned FrameCalls() const override { return 0; }

private:
    void Draw(engine::Renderer& r) {
        const float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
        engine::TextRequest title;
        title.text = "Tilt & Sip";
        title.fontSize = 56;
        title.alignment = engine::TextAnchor::UpperCenter;
        r.DrawText(title, {0, h - 110, w, 90});

        struct Line { const char* code; const char* text; };
        static const Line lines[] = {
            {"EN", "Choose your drink"},
            {"PO", "Escolha a sua bebida"},
            {"HI", "अपना पेय चुनें — क्षमा, श्री, द्वार"},
            {"SP", "Elige tu bebida: ¡Año nuevo!"},
        };
        float y = h - 170;
        for (const auto& l : lines) {
            r.FillRect({24, y - 6, w - 48, 46}, {0, 0, 0, 0.35f});
            engine::TextRequest code;
            code.text = std::string("<color=yellow>") + l.code + "</color>";
            code.fontSize = 26;
            code.alignment = engine::TextAnchor::MiddleLeft;
            r.DrawText(code, {36, y - 6, 60, 46});
            engine::TextRequest text;
            text.text = l.text;
            text.fontSize = 26;
            text.alignment = engine::TextAnchor::MiddleLeft;
            r.DrawText(text, {96, y - 6, w - 120, 46});
            y -= 56;
        }
        engine::TextRequest rich;
        rich.text = "<color=yellow>Hold</color> a valve to <color=#00FF00>pour</color>, tilt to <color=red>drink</color>";
        rich.fontSize = 22;
        rich.alignment = engine::TextAnchor::LowerCenter;
        rich.wrapWidth = static_cast<int>(w) - 80;
        r.DrawText(rich, {40, 12, w - 80, 60});
    }
    int overlay_ = 0;
};

// The sprite is taken by value and moved into the component, so the caller keeps its own share;
// that is how one disc serves five bubbles and the coin.
engine::GameObject* SpriteObject(engine::Scene& scene, const std::string& name, std::shared_ptr<Sprite> sprite,
                                 glm::vec3 pos, glm::vec4 color, int order) {
    auto* g = scene.CreateGameObject(name);
    g->transform().SetPosition(pos);
    auto* s = g->AddComponent<engine::SpriteRenderer>();
    s->sprite = std::move(sprite);
    s->color = color;
    s->sortingOrder = order;
    return g;
}

} // namespace

void BuildRenderDemo(engine::AppShell& shell) {
    engine::Scene& scene = shell.engine().scene();
    auto* camObj = scene.CreateGameObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 5.0f;
    cam->backgroundColor = {0.08f, 0.10f, 0.16f, 1};

    auto bg = Sprite::Create(Gradient(4, 64, {0.16f, 0.26f, 0.45f, 1}, {0.05f, 0.06f, 0.10f, 1}), 6.4f, "background");
    auto* back = SpriteObject(scene, "Background", bg, {0, 0, 5}, {1, 1, 1, 1}, -10);
    back->transform().SetLocalScale({6.0f / bg->WorldSize().x, 1.0f, 1.0f});

    auto disc = Sprite::Create(Disc(128), 128.0f, "disc");
    const glm::vec4 colours[] = {{1.0f, 0.3f, 0.3f, 0.9f}, {1.0f, 0.85f, 0.2f, 0.9f}, {0.3f, 0.9f, 0.5f, 0.9f},
                                 {0.3f, 0.6f, 1.0f, 0.9f}, {0.8f, 0.4f, 1.0f, 0.9f}};
    for (int i = 0; i < 5; ++i) {
        // Orders 1 and 3 lie either side of the cup's 2, so bubbles 0, 2 and 4 are drawn behind it
        // and bubbles 1 and 3 in front.
        auto* b = SpriteObject(scene, "Bubble " + std::to_string(i), disc, {-1.6f + 0.8f * i, -1.2f, 0}, colours[i], i % 2 ? 3 : 1);
        b->transform().SetLocalScale(glm::vec3(0.9f));
        auto* bob = b->AddComponent<Bob>();
        bob->phase = 0.9f * static_cast<float>(i);
    }

    auto cup = Sprite::Create(Cup(200, 260), 100.0f, "cup");
    SpriteObject(scene, "Cup", cup, {0, -2.9f, 0}, {1, 1, 1, 1}, 2);

    // Turning about the vertical axis: the coin narrows to a line and widens mirrored.
    auto* coin = SpriteObject(scene, "Coin", disc, {-1.8f, 0.6f, 0}, {1.0f, 0.8f, 0.2f, 1}, 4);
    coin->AddComponent<Spin>()->degreesPerSecond = {0, 120, 0};
    // A straw spinning in the plane, drawn flipped on the right.
    auto straw = Sprite::Create(Texture::Solid(16, 160, 1, 1, 1, 1, "straw"), 100.0f, "straw");
    auto* s1 = SpriteObject(scene, "Straw", straw, {1.8f, 0.6f, 0}, {0.9f, 0.2f, 0.3f, 1}, 4);
    s1->AddComponent<Spin>()->degreesPerSecond = {0, 0, -90};
    auto* mirrored = SpriteObject(scene, "Mirrored cup", cup, {1.8f, -3.4f, 0}, {1, 1, 1, 0.8f}, 2);
    // The negative x scale mirrors the sprite and the 0.5 halves it, so the big cup's sprite can
    // be used again.
    mirrored->transform().SetLocalScale({-0.5f, 0.5f, 1});

    scene.CreateGameObject("Labels")->AddComponent<DemoLabels>();
}

} // namespace app
