// Cost of the UI kit in a headless 540×960 frame: 100 images in ten rows laid out by layout
// groups, 40 text labels and a button on a scaled canvas, against the same quads and labels
// drawn straight through the renderer (the baseline), plus the UI ray cast of a press.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

using namespace engine;

// Both variants take their texts from here, so they rasterise the same strings.
std::string Label(int i) {
    return i % 4 == 2 ? fmt::format("स्तर {} — पेय चुनें", i) : fmt::format("<color=yellow>Level {}</color> choose a drink", i);
}

// Builds one of two scenes: the kit's object tree, or an overlay that issues the draws directly.
// The system is constructed from *renderer, so renderer must be declared before it. The overlay
// captures this, so a Scene must stay at one address while it is in use.
struct Scene {
    ManualClock clock;
    Application app;
    Engine engine{clock, &app};
    std::unique_ptr<Renderer> renderer = Renderer::CreateHeadless(540, 960);
    RenderSystem system{*renderer};
    UISystem ui;
    std::shared_ptr<Sprite> sprite = Sprite::Create(Texture::Solid(96, 96, 0.9f, 0.5f, 0.2f, 1.0f), 100.0f);
    // Stays null in the baseline, which is how Run tells the two scenes apart.
    Text* changing = nullptr;
    std::vector<TextRequest> labels;   // the baseline's labels

    explicit Scene(bool withKit) {
        Log::SetStderr(false);
        engine.AddSystem(&system);
        if (!withKit) {
            for (int i = 0; i < 40; ++i) {
                TextRequest t;
                t.text = Label(i);
                t.fontSize = 18 + i % 3 * 4;
                t.alignment = TextAnchor::MiddleCenter;
                labels.push_back(t);
            }
            // The callback reads labels anew each time it is called, so a text changed by Run
            // shows up without registering the overlay again.
            system.AddOverlay(RenderSystem::kOverlayUI, [this](Renderer& r) {
                for (int i = 0; i < 100; ++i)
                    r.DrawSprite(*sprite, {static_cast<float>(i % 10) * 54.0f, static_cast<float>(i / 10) * 48.0f, 50, 44},
                                 {1, 1, 1, 0.8f});
                for (int i = 0; i < 40; ++i)
                    r.DrawText(labels[static_cast<size_t>(i)], {20, 940.0f - static_cast<float>(i) * 11.0f - 22, 500, 22});
            });
            return;
        }
        engine.AddSystem(&ui);
        auto* root = engine.scene().CreateGameObject("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();   // 1080 × 1920 reference: scale 0.5
        engine.scene().CreateGameObject("EventSystem")->AddComponent<EventSystem>();
        auto* grid = engine.scene().CreateGameObject("Grid", &root->transform());
        auto* grt = grid->AddComponent<RectTransform>();
        // The anchors span the full width and the lower half, and the zero size delta adds
        // nothing: 1080 × 960 units, or 540 × 480 pixels at scale 0.5. That is the height of the
        // baseline's ten rows of 48.
        grt->SetAnchorMin({0, 0});
        grt->SetAnchorMax({1, 0.5f});
        grt->SetSizeDelta({0, 0});
        auto* column = grid->AddComponent<VerticalLayoutGroup>();
        column->childControlWidth = column->childControlHeight = true;
        for (int r = 0; r < 10; ++r) {
            auto* row = engine.scene().CreateGameObject("Row", &grid->transform());
            row->AddComponent<RectTransform>();
            auto* h = row->AddComponent<HorizontalLayoutGroup>();
            // Canvas units: 8 × 0.5 = 4 pixels, the gap the baseline leaves between 50-wide quads
            // placed 54 apart.
            h->spacing = 8;
            h->childControlWidth = h->childControlHeight = true;
            for (int c = 0; c < 10; ++c) {
                auto* cell = engine.scene().CreateGameObject("Cell", &row->transform());
                cell->AddComponent<RectTransform>();
                auto* img = cell->AddComponent<Image>();
                img->sprite = sprite;
                img->color = {1, 1, 1, 0.8f};
                if (r == 0 && c == 0) cell->AddComponent<Button>();
            }
        }
        for (int i = 0; i < 40; ++i) {
            auto* g = engine.scene().CreateGameObject("Label", &root->transform());
            auto* rt = g->AddComponent<RectTransform>();
            // Anchored to the top edge and stretched across it, so the width delta of -40 leaves
            // 1080 - 40 = 1040 units. The height 44 and the step 22 become the baseline's 22 and
            // 11 pixels at scale 0.5.
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({-40, 44});
            rt->SetAnchoredPosition({0, -40.0f - static_cast<float>(i) * 22.0f});
            auto* t = g->AddComponent<Text>();
            t->SetText(Label(i));
            // Gives 36, 44 and 52 units, which at scale 0.5 are the 18, 22 and 26 of the baseline.
            // Change both together or the two benchmarks stop rasterising text of equal size.
            t->fontSize = 36 + i % 3 * 8;
            t->alignment = TextAnchor::MiddleCenter;
            if (i == 0) changing = t;
        }
    }
    // Members are destroyed in reverse order, so ui and system would go before engine; they are
    // taken out first so that it holds no pointer to a destroyed system.
    ~Scene() {
        engine.RemoveSystem(&ui);
        engine.RemoveSystem(&system);
    }
    // With relabel set, the first label gets a new text before the frame, through the component in
    // the kit scene and through the stored request in the baseline. Both get the same string for
    // the same frameCount, so the re-rasterising is comparable.
    void Run(bool relabel) {
        if (relabel) {
            std::string t = fmt::format("Ads break in {}", engine.frameCount);
            if (changing) changing->SetText(t);
            else labels[0].text = t;
        }
        clock.AdvanceSeconds(1.0 / 60.0);
        engine.Frame();
    }
};

// Measures both variants with the same steps, so their difference is the kit's cost. It reads
// range(0), so a benchmark calling it must be registered with an argument.
void Frames(benchmark::State& state, bool kit) {
    Scene s(kit);
    bool relabel = state.range(0) != 0;
    s.Run(false);   // first frame rasterises the labels and uploads the textures
    auto before = s.renderer->Text().RasterCount();
    for (auto _ : state) s.Run(relabel);
    // Averages over the timed frames only: 500 rasters in 500 iterations give 1, meaning one label
    // was rasterised again per frame.
    state.counters["rasters_per_frame"] = benchmark::Counter(
        static_cast<double>(s.renderer->Text().RasterCount() - before) / static_cast<double>(state.iterations()));
    state.counters["quads"] = s.renderer->DrawCalls();
}

void BM_DirectDrawFrame(benchmark::State& state) { Frames(state, false); }
void BM_UIKitFrame(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_DirectDrawFrame)->Arg(0)->Arg(1)->ArgName("one_label_changing")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIKitFrame)->Arg(0)->Arg(1)->ArgName("one_label_changing")->Unit(benchmark::kMillisecond);

void BM_UIRaycast(benchmark::State& state) {
    Scene s(true);
    // One frame runs first so that the layout groups have placed the cells before any ray is cast.
    s.Run(false);
    EventSystem* es = EventSystem::Get();
    // Kept outside the loop so its storage can be reused and the timing is not dominated by
    // allocation. The counter below reports the size left by the last cast.
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        es->RaycastAll({30, 30}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_UIRaycast)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
