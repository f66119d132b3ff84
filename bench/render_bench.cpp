// Cost of one frame of 200 world sprites, 100 UI images and 40 text labels through the real
// frame loop (layout, UI drawing, sorting, rasterising), at 540×960 and at a phone's 1080×2400:
// the CPU backend on one thread and on every core, SDL's own software renderer drawing the same
// calls into a surface (what a game gets from SDL without a rasteriser of its own), and the GPU
// backend (in a hidden window; it needs a display, e.g. Xvfb with Mesa's software OpenGL, and
// reports an error without one).
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <random>

namespace {

using namespace engine;

// Only the alpha cuts out the disc: the colour is written to the pixels outside the circle as
// well.
std::shared_ptr<Texture> Ball(int size, float r, float g, float b) {
    PixelBuffer p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - size / 2.0f, dy = y - size / 2.0f;
            auto* q = p.At(x, y);
            q[0] = static_cast<std::uint8_t>(r * 255);
            q[1] = static_cast<std::uint8_t>(g * 255);
            q[2] = static_cast<std::uint8_t>(b * 255);
            // The edge is hard, with no half-covered pixels. With size 64 the limit is 1024: in
            // the row y = 32, x = 0 gives 32² = 1024 and stays clear, while x = 1 gives 31² = 961
            // and is opaque.
            q[3] = dx * dx + dy * dy < size * size / 4.0f ? 255 : 0;
        }
    return Texture::FromPixels(p);
}

struct Frame {
    ManualClock clock;
    Application app;
    Engine engine{clock, &app};
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderSystem> system;
    UISystem ui;
    std::vector<Text*> labels;
    int changing = -1;  // index of a label rewritten every frame, or -1

    // threads: 1.. or 0 (every core) on the CPU backend, -1 the GPU one, -2 SDL's software one.
    static std::unique_ptr<Renderer> Make(int w, int h, int threads, SDL_Window*& window, SDL_Surface*& surface) {
        if (threads == -2) {
            surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            return surface ? Renderer::CreateForSurface(surface) : nullptr;
        }
        const bool gpu = threads < 0;
        if (!gpu) return Renderer::CreateHeadless(w, h);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
        window = SDL_CreateWindow("render_bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        auto r = window ? Renderer::CreateForWindow(window, false, RenderBackend::Gpu) : nullptr;
        if (r && r->Backend() != RenderBackend::Gpu) r.reset();
        return r;
    }

    Frame(int w, int h, int threads) : renderer(Make(w, h, threads, window, surface)) {
        Log::SetStderr(false);
        if (!renderer) return;
        renderer->SetThreads(std::max(0, threads));
        system = std::make_unique<RenderSystem>(*renderer);
        auto& rs = *system;
        engine.AddSystem(&rs);
        auto* cam = engine.scene().CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 5;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-2.8f, 2.8f), y(-5, 5), angle(0, 360), u(0, 1);
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (int i = 0; i < 4; ++i) sprites.push_back(Sprite::Create(Ball(64, u(rng), u(rng), u(rng)), 100.0f));
        for (int i = 0; i < 200; ++i) {
            auto* g = engine.scene().CreateGameObject("sprite");
            g->transform().SetPosition({x(rng), y(rng), 0});
            // A quarter of them turned in the plane, a quarter about the vertical axis.
            if (i % 4 == 1) g->transform().SetEulerAngles({0, 0, angle(rng)});
            if (i % 4 == 2) g->transform().SetEulerAngles({0, angle(rng), 0});
            auto* s = g->AddComponent<SpriteRenderer>();
            s->sprite = sprites[i % 4];
            s->sortingOrder = i % 7;
            s->color = {1, 1, 1, 0.9f};
        }
        engine.AddSystem(&ui);
        auto* root = engine.scene().CreateGameObject("Canvas");
        root->AddComponent<RectTransform>();
        // Laid out for 540×960 and scaled to the picture, as the game's canvases are.
        auto* canvas = root->AddComponent<Canvas>();
        canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {540.0f, 960.0f};
        auto element = [&](const std::string& name, glm::vec2 centre, glm::vec2 size) {
            auto* g = engine.scene().CreateGameObject(name, &root->transform());
            auto* rt = g->AddComponent<RectTransform>();
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(centre - glm::vec2(270.0f, 480.0f));
            return g;
        };
        std::vector<std::shared_ptr<Sprite>> uiSprites;
        for (int i = 0; i < 3; ++i) uiSprites.push_back(Sprite::Create(Ball(96, u(rng), u(rng), u(rng)), 100.0f));
        for (int i = 0; i < 100; ++i) {
            auto* img = element("image", {27.0f + static_cast<float>(i % 10) * 54.0f, 25.0f + static_cast<float>(i / 10) * 96.0f}, {50, 50})
                            ->AddComponent<Image>();
            img->sprite = uiSprites[i % 3];
            img->color = {1, 1, 1, 0.8f};
        }
        for (int i = 0; i < 40; ++i) {
            auto* t = element("label", {270.0f, 929.0f - static_cast<float>(i) * 23.0f}, {500, 22})->AddComponent<Text>();
            t->SetText(i % 4 == 2 ? fmt::format("स्तर {} — पेय चुनें", i) : fmt::format("<color=yellow>Level {}</color> choose a drink", i));
            t->fontSize = 18 + i % 3 * 4;
            t->alignment = TextAnchor::MiddleCenter;
            labels.push_back(t);
        }
    }
    ~Frame() {
        engine.RemoveSystem(&ui);
        if (system) engine.RemoveSystem(system.get());
        system.reset();
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
    }

    void Run() {
        // frameCount makes the text different on each frame, so an already rasterised label cannot
        // be reused. It is set before Frame so that the same frame draws it.
        if (changing >= 0) labels[changing]->SetText(fmt::format("Ads break in {}", engine.frameCount));
        clock.AdvanceSeconds(1.0 / 60.0);
        engine.Frame();
    }
};

// range(0): a label changing every frame; range(1) × range(2): the picture; range(3): CPU
// threads (0: every core; -1: the GPU backend; -2: SDL's software renderer).
void BM_RenderFrame(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(3));
    Frame f(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)), threads);
    if (!f.renderer) {
        state.SkipWithError(threads == -2 ? "no SDL software renderer" : "no GPU renderer (no display?)");
        return;
    }
    state.SetLabel(threads == -2  ? std::string("sdl software")
                   : threads < 0 ? "gpu " + f.renderer->DriverName()
                                 : fmt::format("cpu {} thread(s)", f.renderer->Threads()));
    f.changing = static_cast<int>(state.range(0)) ? 0 : -1;
    f.Run();  // first frame rasterises the labels and uploads the textures
    const auto before = f.renderer->Text().RasterCount();
    for (auto _ : state) f.Run();
    state.counters["rasters_per_frame"] =
        benchmark::Counter(static_cast<double>(f.renderer->Text().RasterCount() - before) / static_cast<double>(state.iterations()));
    state.counters["quads"] = f.renderer->DrawCalls();
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"one_label_changing", "w", "h", "threads"})
    ->ArgsProduct({{0, 1}, {540}, {960}, {1, 0, -2, -1}})
    ->ArgsProduct({{0, 1}, {1080}, {2400}, {1, 0, -2, -1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
