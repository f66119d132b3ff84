#pragma once
// A scene with a screen-space canvas of 540 × 960 pixels (one canvas unit per pixel), an event
// system and an input backend the test feeds directly, for the UI tests.
#include "support/SceneHarness.h"

#include "engine/input/InputBackend.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPainter.h"
#include "engine/ui/UISystem.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_test {

/// Input fed by the test: events given between two frames count for the next frame.
class FedInput : public engine::InputBackend {
public:
    engine::InputState& state() { return state_; }
};

/// Records what the UI draws.
class RecordingPainter : public engine::UIPainter {
public:
    struct Quad {
        Corners corners;
        glm::vec4 color;
        bool textured;
    };
    std::vector<Quad> quads;
    std::vector<glm::vec4> clips;
    int rasterized = 0;

    void Textured(const Corners& c, const std::shared_ptr<engine::Texture>& t, glm::vec2, glm::vec2, glm::vec4 color) override {
        if (t) quads.push_back({c, color, true});
    }
    void Filled(const Corners& c, glm::vec4 color) override { quads.push_back({c, color, false}); }
    std::shared_ptr<const engine::RenderedText> RasterizeText(const engine::TextRequest& r) override {
        ++rasterized;
        auto out = std::make_shared<engine::RenderedText>();
        out->width = static_cast<int>(r.text.size()) * r.fontSize / 2;
        out->height = r.fontSize;
        out->lines = 1;
        return out;   // no texture: measured but not drawn
    }
    void PushClip(glm::vec4 r) override { clips.push_back(r); }
    void PopClip() override {}
};

struct UITestScene {
    testing_support::SceneHarness h;
    FedInput input;
    engine::UISystem ui{glm::vec2(540.0f, 960.0f)};
    engine::GameObject* root = nullptr;
    engine::Canvas* canvas = nullptr;

    UITestScene() {
        h.engine.AddSystem(&input);
        h.engine.AddSystem(&ui);
        root = h.Create("Canvas");
        root->AddComponent<engine::RectTransform>();
        canvas = root->AddComponent<engine::Canvas>();
        canvas->scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
        h.Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    ~UITestScene() {
        h.engine.RemoveSystem(&ui);
        h.engine.RemoveSystem(&input);
    }

    /// An element centred at `centre` (screen pixels, for an element directly on the canvas;
    /// relative to the parent's centre otherwise) with an Image.
    engine::GameObject* Element(const std::string& name, glm::vec2 centre, glm::vec2 size,
                                engine::GameObject* parent = nullptr) {
        engine::GameObject* g = h.Create(name, &(parent ? parent : root)->transform());
        auto* rt = g->AddComponent<engine::RectTransform>();
        rt->SetSizeDelta(size);
        // Anchors at the parent's centre: the canvas centre is (270, 480).
        rt->SetAnchoredPosition(parent ? centre : centre - glm::vec2(270.0f, 480.0f));
        g->AddComponent<engine::Image>();
        return g;
    }
    engine::RectTransform* Rect(engine::GameObject* g) { return g->GetComponent<engine::RectTransform>(); }

    // Pointer steps, one frame each.
    void Press(glm::vec2 p) { input.state().MouseButton(0, true, p); h.Frame(); }
    void MoveTo(glm::vec2 p) { input.state().MouseMove(p); h.Frame(); }
    void Release(glm::vec2 p) { input.state().MouseButton(0, false, p); h.Frame(); }
};

} // namespace ui_test
