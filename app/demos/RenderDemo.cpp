/*
 * Builds a scene of painted sprites with a working UI on top. Textures are made in memory and
 * shared as sprites, and Spin and Bob animate the objects that carry them. DemoLabels draws text
 * through a render-system overlay, while BuildUi sets up a canvas with a scroll view, a slider and
 * a button. The slider reaches back into the scene by changing the big cup's colour, so
 * BuildRenderDemo makes that cup first and passes its renderer on.
 */
#include "app/demos/RenderDemo.h"

#include "game/scene/UiBuild.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using engine::PixelBuffer;
using engine::Sprite;
using engine::Texture;

// Writes four channels as bytes, clamped to 0..1 and rounded to nearest, so 0.5 is stored as 128.
// At gets x and y as they are; the painters' loops keep them in range.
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
            // The last pixel of radius fades out, since r - d is clamped to 0..1: 10 pixels inside
            // gives full alpha, half a pixel inside gives 0.5 and anything beyond r gives 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            Put(p, x, y, {1, 1, 1, std::clamp(r - d, 0.0f, 1.0f)});
        }
    return Texture::FromPixels(p, "disc");
}

// Row 0 gets the top colour and row h - 1 exactly the bottom one. This needs h of at least 2, as
// the divisor is h - 1.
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
        // The half width shrinks down the picture: for w = 200 it is 100 at the rim and 76 at the
        // base.
        const float half = w * (0.5f - 0.12f * t);
        for (int x = 0; x < w; ++x) {
            const float dx = std::abs(x + 0.5f - w * 0.5f);
            glm::vec4 c{0, 0, 0, 0};
            if (dx < half) {
                c = {0.85f, 0.93f, 1.0f, 0.25f};
                // For h = 260 the drink begins at row 91. The blend uses t itself, so the surface
                // is already about a third of the way to the second colour.
                if (t > 0.35f) c = glm::mix(glm::vec4(1.0f, 0.45f, 0.2f, 0.95f), glm::vec4(0.9f, 0.15f, 0.35f, 0.95f), t);
                // Overrides the drink colour, so it must stay after it; otherwise the walls and
                // the base would vanish below the surface.
                if (half - dx < 6 || y > h - 8) c = {0.95f, 0.98f, 1.0f, 0.9f};
            }
            Put(p, x, y, c);
        }
    }
    return Texture::FromPixels(p, "cup");
}

// Scales the turn by the frame time, so 120 degrees per second gives a full turn in 3 seconds at
// any frame rate.
class Spin : public engine::Component {
    ENGINE_COMPONENT(Spin)
public:
    glm::vec3 degreesPerSecond{0, 0, 90};
    void Update() override {
        transform().SetLocalEulerAngles(transform().LocalEulerAngles() + degreesPerSecond * engine::Time::DeltaTime());
    }
};

// Start fixes the resting position and Update offsets from it by a sine, so the object stays
// within amplitude of home. Other code that moves the object after Start has no lasting effect; it
// would have to change home.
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
    // Registration and removal must stay paired: the lambda keeps this, and a callback left behind
    // would draw through a dead component. A zero overlay_ tells OnDisable that there is nothing
    // to remove.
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
    // y grows upwards and rectangles start at their lower-left corner. On a 960-high screen the
    // row bars start at 784, 728, 672 and 616; the step of 56 is a 46-high bar plus a gap of 10.
    void Draw(engine::Renderer& r) {
        const float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
        engine::TextRequest title;
        title.text = "Tilt & Sip";
        title.fontSize = 56;
        title.alignment = engine::TextAnchor::UpperCenter;
        r.DrawText(title, {0, h - 110, w, 90});

        struct Line { const char* code; const char* text; };
        // The literals hold Devanagari and accented Latin letters, so the source must be compiled
        // as UTF-8 for their bytes to arrive unchanged.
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
            // Starts where the code column ends, 36 + 60 = 96, and its width of w - 120 takes it
            // to w - 24, the bar's right edge.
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

// A UI element under `parent`, placed by its centre relative to the parent's centre.
engine::GameObject* Element(engine::Scene& scene, const std::string& name, engine::GameObject* parent, glm::vec2 centre,
                            glm::vec2 size, glm::vec4 color) {
    auto* g = scene.CreateGameObject(name, &parent->transform());
    auto* rt = g->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    // An alpha of 0 means no Image at all, which gives a bare layout box such as the slider's fill
    // and handle areas.
    if (color.a > 0) g->AddComponent<engine::Image>()->color = color;
    return g;
}

engine::Text* Label(engine::Scene& /*scene*/, engine::GameObject* parent, const std::string& text, int size,
                    glm::vec4 color = {1, 1, 1, 1}) {
    return game::UiBuild::Label(parent, text, size, color);
}

// The UI kit on a 540 × 960 canvas: a horizontal scroll view of drink tiles, a slider that sets
// the big cup's opacity and a button that counts its presses.
void BuildUi(engine::Scene& scene, engine::SpriteRenderer* cup) {
    auto* root = scene.CreateGameObject("Canvas");
    root->AddComponent<engine::RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {540, 960};
    scene.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();

    // Centre of the canvas is (0, 0); screen y = 480 + centre.y.
    auto* view = Element(scene, "Scroll View", root, {0, 84}, {492, 84}, {0, 0, 0, 0.35f});
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    auto* content = scene.CreateGameObject("Content", &view->transform());
    auto* crt = content->AddComponent<engine::RectTransform>();
    // Pinned to the view's left edge and stretched over its height. With the pivot on the left,
    // the content grows to the right as the fitter widens it.
    crt->SetAnchorMin({0, 0});
    crt->SetAnchorMax({0, 1});
    crt->SetPivot({0, 0.5f});
    crt->SetSizeDelta({0, 0});
    auto* row = content->AddComponent<engine::HorizontalLayoutGroup>();
    row->childForceExpandWidth = false;
    row->spacing = 8;
    // Sizes the content to its row. Ten tiles of 96 and nine gaps of 8 come to 1032, more than the
    // view's 492, so there is something to scroll.
    content->AddComponent<engine::ContentSizeFitter>()->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    const char* drinks[] = {"Cola", "Lemon", "Mango", "Berry", "Mint", "Peach", "Grape", "Melon", "Kiwi", "Cocoa"};
    for (int i = 0; i < 10; ++i) {
        const float h = static_cast<float>(i) / 10.0f;
        // Three sines about a third of a turn apart spread the tiles round the colour wheel; tile
        // 0 comes out near (0.5, 0.93, 0.06).
        auto* tile = Element(scene, drinks[i], content, {0, 0}, {96, 72},
                             {0.5f + 0.5f * std::sin(6.28f * h), 0.5f + 0.5f * std::sin(6.28f * h + 2.1f),
                              0.5f + 0.5f * std::sin(6.28f * h + 4.2f), 1});
        tile->AddComponent<engine::Button>();
        Label(scene, tile, drinks[i], 20, {0.05f, 0.05f, 0.1f, 1});
    }
    scroll->content = crt;

    auto* slider = Element(scene, "Opacity", root, {0, -2}, {220, 24}, {0.1f, 0.1f, 0.15f, 0.9f});
    auto* fillArea = Element(scene, "Fill Area", slider, {0, 0}, {0, 0}, {0, 0, 0, 0});
    auto* farea = fillArea->GetComponent<engine::RectTransform>();
    // Once the anchors span the parent, the size counts as an addition to the parent's, so the
    // zero size passed above makes this area as large as the bar.
    farea->SetAnchorMin({0, 0});
    farea->SetAnchorMax({1, 1});
    auto* fill = Element(scene, "Fill", fillArea, {0, 0}, {0, 0}, {1.0f, 0.55f, 0.25f, 1});
    // The slider sets the anchors along its axis; across it fill and handle span the whole bar.
    fill->GetComponent<engine::RectTransform>()->SetAnchorMin({0, 0});
    fill->GetComponent<engine::RectTransform>()->SetAnchorMax({1, 1});
    auto* handleArea = Element(scene, "Handle Area", slider, {0, 0}, {0, 0}, {0, 0, 0, 0});
    auto* harea = handleArea->GetComponent<engine::RectTransform>();
    harea->SetAnchorMin({0, 0});
    harea->SetAnchorMax({1, 1});
    auto* handle = Element(scene, "Handle", handleArea, {0, 0}, {20, 12}, {1, 1, 1, 1});
    // Stretched vertically, the 12 is added to the bar's 24, so the handle is 36 high and stands
    // out 6 above and below; its width stays 20.
    handle->GetComponent<engine::RectTransform>()->SetAnchorMin({0, 0});
    handle->GetComponent<engine::RectTransform>()->SetAnchorMax({0, 1});
    auto* s = slider->AddComponent<engine::Slider>();
    s->fillRect = fill->GetComponent<engine::RectTransform>();
    s->handleRect = handle->GetComponent<engine::RectTransform>();
    s->targetGraphic = handle->GetComponent<engine::Image>();
    s->SetValue(0.8f);
    // The listener is added after SetValue, so the starting opacity is set by hand: 0.25 + 0.75 *
    // 0.8 = 0.85. Keep the formula equal to the listener's, or the cup will jump at the first
    // drag. The 0.25 keeps the cup faintly visible at a value of 0.
    cup->color.a = 0.25f + 0.75f * 0.8f;
    engine::Ref<engine::SpriteRenderer> cupRef(cup);
    s->onValueChanged.AddListener([cupRef](float v) {
        if (auto* c = cupRef.Get()) c->color.a = 0.25f + 0.75f * v;
    });

    auto* button = Element(scene, "Pour", root, {-196, -316}, {110, 56}, {0.25f, 0.55f, 1.0f, 1});
    auto* label = Label(scene, button, "Pour", 24);
    auto* b = button->AddComponent<engine::Button>();
    // A by-value capture is const inside the lambda, so the count sits behind a shared pointer,
    // which also lets copies of the listener share it. The first press shows "Pour 1"; the count
    // rises only while the label exists.
    auto presses = std::make_shared<int>(0);
    engine::Ref<engine::Text> labelRef(label);
    b->onClick.AddListener([labelRef, presses] {
        if (auto* t = labelRef.Get()) t->SetText(fmt::format("Pour {}", ++*presses));
    });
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
    // Dividing by the sprite's own width makes the background 6 units wide whatever the texture
    // size.
    back->transform().SetLocalScale({6.0f / bg->WorldSize().x, 1.0f, 1.0f});

    auto disc = Sprite::Create(Disc(128), 128.0f, "disc");
    const glm::vec4 colours[] = {{1.0f, 0.3f, 0.3f, 0.9f}, {1.0f, 0.85f, 0.2f, 0.9f}, {0.3f, 0.9f, 0.5f, 0.9f},
                                 {0.3f, 0.6f, 1.0f, 0.9f}, {0.8f, 0.4f, 1.0f, 0.9f}};
    for (int i = 0; i < 5; ++i) {
        // With the cup at order 2, odd bubbles at 3 pass in front of it and even ones at 1 pass
        // behind.
        auto* b = SpriteObject(scene, "Bubble " + std::to_string(i), disc, {-1.6f + 0.8f * i, -1.2f, 0}, colours[i], i % 2 ? 3 : 1);
        b->transform().SetLocalScale(glm::vec3(0.9f));
        auto* bob = b->AddComponent<Bob>();
        // Each bubble runs 0.9 radians ahead of its left neighbour, so a wave travels along the
        // row.
        bob->phase = 0.9f * static_cast<float>(i);
    }

    auto cup = Sprite::Create(Cup(200, 260), 100.0f, "cup");
    auto* bigCup = SpriteObject(scene, "Cup", cup, {0, -2.9f, 0}, {1, 1, 1, 1}, 2);

    // Turning about the vertical axis: the coin narrows to a line and widens mirrored.
    auto* coin = SpriteObject(scene, "Coin", disc, {-1.8f, -0.1f, 0}, {1.0f, 0.8f, 0.2f, 1}, 4);
    coin->AddComponent<Spin>()->degreesPerSecond = {0, 120, 0};
    // A straw spinning in the plane, drawn flipped on the right.
    auto straw = Sprite::Create(Texture::Solid(16, 160, 1, 1, 1, 1, "straw"), 100.0f, "straw");
    auto* s1 = SpriteObject(scene, "Straw", straw, {2.0f, -0.1f, 0}, {0.9f, 0.2f, 0.3f, 1}, 4);
    s1->AddComponent<Spin>()->degreesPerSecond = {0, 0, -90};
    auto* mirrored = SpriteObject(scene, "Mirrored cup", cup, {1.8f, -3.4f, 0}, {1, 1, 1, 0.8f}, 2);
    mirrored->transform().SetLocalScale({-0.5f, 0.5f, 1});

    scene.CreateGameObject("Labels")->AddComponent<DemoLabels>();
    // SpriteObject has already added the renderer, so this lookup finds it; BuildUi uses the
    // pointer without a null check.
    BuildUi(scene, bigCup->GetComponent<engine::SpriteRenderer>());
}

} // namespace app
