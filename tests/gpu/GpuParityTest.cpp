// The GPU backend against the CPU reference, in a real window (under Xvfb and Mesa's software
// OpenGL in CI): the render demo, the play screen with a full cup and the drink menu, each drawn
// by both from the same scene state, differ by at most 8 per channel on 99% of the pixels.
#include "GameRun.h"

#include "app/demos/RenderDemo.h"
#include "engine/core/Engine.h"
#include "engine/platform/AppShell.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UISystem.h"
#include "game/menus/BlurController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using Backend = engine::AppShellOptions::Backend;

struct Difference {
    double outside = 1.0;  // share of pixels off by more than 8 in a channel
    int colours = 0;       // distinct colours of the GPU picture (a blank one has one)
    engine::PixelBuffer gpu;
};

Difference Compare(const engine::PixelBuffer& gpu, const engine::PixelBuffer& cpu) {
    Difference d;
    if (gpu.Empty() || gpu.width != cpu.width || gpu.height != cpu.height) return d;
    long long off = 0;
    std::set<std::uint32_t> colours;
    const long long n = static_cast<long long>(gpu.width) * gpu.height;
    for (long long i = 0; i < n; ++i) {
        const std::uint8_t* a = &gpu.rgba[static_cast<size_t>(i) * 4];
        const std::uint8_t* b = &cpu.rgba[static_cast<size_t>(i) * 4];
        int worst = 0;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
        off += worst > 8;
        if (colours.size() < 64) colours.insert(static_cast<std::uint32_t>(a[0] | a[1] << 8 | a[2] << 16));
    }
    d.outside = static_cast<double>(off) / static_cast<double>(n);
    d.colours = static_cast<int>(colours.size());
    return d;
}

// Draws the shell's current scene once on its own (GPU) renderer and once on a fresh CPU one.
Difference DrawBoth(engine::AppShell& shell, const std::string& name) {
    auto& render = shell.renderSystem();
    shell.RunFrame();
    const engine::PixelBuffer gpu = shell.renderer().ReadPixels();
    auto cpuRenderer = engine::Renderer::CreateHeadless(shell.renderer().Width(), shell.renderer().Height());
    render.DrawScene(shell.engine(), *cpuRenderer);
    const engine::PixelBuffer cpu = cpuRenderer->ReadPixels();
    Difference d = Compare(gpu, cpu);
    d.gpu = gpu;
    // Both pictures are left in the temporary folder for a look.
    const auto dir = fs::temp_directory_path() / "tiltandsip-gpu-parity";
    engine::SavePng(gpu, (dir / (name + "-gpu.png")).string());
    engine::SavePng(cpu, (dir / (name + "-cpu.png")).string());
    return d;
}

bool DrawnByTheGpu(engine::AppShell& shell) {
    return !shell.options().headless && shell.renderer().Backend() == engine::RenderBackend::Gpu;
}

TEST(GpuParity, TheRenderDemoInAWindowMatchesTheCpuPicture) {
    const fs::path dir = fs::temp_directory_path() / ("tiltandsip-gpu-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        engine::AppShellOptions o;
        o.virtualClock = true;
        o.renderer = Backend::Gpu;
        o.dataDir = (dir / "data").string();
        o.maxFrames = 20;
        engine::AppShell shell(o);
        ASSERT_TRUE(shell.Init());
        ASSERT_TRUE(DrawnByTheGpu(shell)) << "no window drawn by the GPU";
        engine::UISystem ui;
        shell.engine().AddSystem(&ui);
        app::BuildRenderDemo(shell);
        shell.Run();
        const Difference d = DrawBoth(shell, "demo");
        EXPECT_LE(d.outside, 0.01);
        EXPECT_GT(d.colours, 8) << "the GPU picture shows the scene";
        // The menus' blur behind a popup: render targets on the card, pixels on the CPU.
        auto* blur = shell.engine().scene().CreateGameObject("Blur")->AddComponent<game::BlurController>();
        blur->iterations = 2;
        const Difference blurred = DrawBoth(shell, "demo-blurred");
        EXPECT_LE(blurred.outside, 0.01);
        EXPECT_GT(blurred.colours, 8);
        const Difference sharp = Compare(shell.renderer().ReadPixels(), d.gpu);
        EXPECT_GT(sharp.outside, 0.05) << "the blur changed the picture";
        shell.engine().RemoveSystem(&ui);
    }
    fs::remove_all(dir);
}

// The game as tools/run.sh starts it, in a window the GPU draws (the default in a window).
TEST(GpuParity, TheGameInAWindowMatchesTheCpuPictureOnTheMenuAndTheFullCup) {
    app_test::GameRun run("tiltandsip-gpu-game", R"(5.4 tap 492,912
5.6 tap "Play"
6.2 tap "Drink 0"
7.0 hold "Valve 0" 11
)",
                          "{}");
    run.window = true;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(DrawnByTheGpu(run.shell())) << "no window drawn by the GPU";
    EXPECT_TRUE(run.log.Contains("App: window 540x960"));
    EXPECT_TRUE(run.log.Contains("App: drawn by the gpu"));
    auto& engine = run.shell().engine();
    auto& render = run.shell().renderSystem();
    for (const auto& [at, name] : {std::pair{6.0, "menu"}, {17.5, "full-cup"}}) {
        run.RunUntil(at);
        engine.AddSystem(&render);
        const Difference d = DrawBoth(run.shell(), name);
        engine.RemoveSystem(&render);
        EXPECT_LE(d.outside, 0.01) << name;
        EXPECT_GT(d.colours, 8) << name;
    }
}

} // namespace

namespace {

// Who draws, by window or headless and the backend asked for; every run shows a picture.
TEST(GpuParity, TheBackendFollowsTheWindowAndTheChoice) {
    struct Case {
        bool headless;
        Backend asked;
        engine::RenderBackend drawn;
        const char* line;
    };
    const Case cases[] = {
        {false, Backend::Default, engine::RenderBackend::Gpu, "App: drawn by the gpu"},
        {false, Backend::Cpu, engine::RenderBackend::Cpu, "App: drawn by the cpu"},
        {true, Backend::Default, engine::RenderBackend::Cpu, "App: drawn by the cpu"},
        {true, Backend::Gpu, engine::RenderBackend::Gpu, "App: drawn by the gpu"},
    };
    const fs::path dir = fs::temp_directory_path() / ("tiltandsip-gpu-choice-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::AppShellOptions o;
        o.headless = c.headless;
        o.renderer = c.asked;
        o.virtualClock = true;
        o.width = 320;
        o.height = 480;
        o.maxFrames = 3;
        o.dataDir = (dir / "data").string();
        engine::AppShell shell(o);
        ASSERT_TRUE(shell.Init());
        EXPECT_EQ(shell.renderer().Backend(), c.drawn) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        EXPECT_EQ(shell.renderer().Width(), 320);
        app::BuildRenderDemo(shell);
        shell.Run();
        const engine::PixelBuffer px = shell.renderer().ReadPixels();
        ASSERT_EQ(px.width, 320) << c.line;
        EXPECT_GT(Compare(px, px).colours, 8) << c.line;
    }
    fs::remove_all(dir);
}

} // namespace
