/*
 * Runs the render demo for a fixed number of frames on a virtual clock while a script taps its
 * button and drags its slider. The result is then checked twice: in the scene's objects, and in
 * the pixels of a picture captured after the run.
 */
#include "app/demos/RenderDemo.h"

#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The demo as the command line runs it headless, driven by a script.
TEST(RenderDemo, ScriptedPressesReachTheControlsAndTheCaptureShowsTheScene) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tiltandsip-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        engine::AppShellOptions o;
        o.headless = true;
        o.virtualClock = true;
        o.dataDir = (dir / "data").string();
        // The script's last action ends at 0.7 + 0.2 = 0.9 s, so these frames must span at least
        // that much virtual time.
        o.maxFrames = 60;
        engine::AppShell shell(o);
        ASSERT_TRUE(shell.Init());
        engine::ScriptedInput input(shell.clock());
        ASSERT_EQ(input.Load("0.2 tap \"Pour\"\n0.5 tap \"Pour\"\n0.7 drag 160,478 270,478 0.2\n", "demo script"), 0);
        engine::UISystem ui;
        shell.engine().AddSystem(&input);
        shell.engine().AddSystem(&ui);
        app::BuildRenderDemo(shell);
        EXPECT_EQ(shell.Run(), 0);

        auto* pour = shell.engine().scene().Find("Pour");
        ASSERT_TRUE(pour);
        EXPECT_EQ(pour->GetComponentInChildren<engine::Text>()->GetText(), "Pour 2");
        // The slider was dragged to its middle: the cup is drawn at about 0.25 + 0.75 / 2.
        auto* cup = shell.engine().scene().Find("Cup")->GetComponent<engine::SpriteRenderer>();
        // The tolerance accepts alpha 0.575 to 0.675, which is a slider value of about 0.43 to
        // 0.57.
        EXPECT_NEAR(cup->color.a, 0.625f, 0.05f);

        const std::string png = shell.CaptureNow("demo.png");
        ASSERT_FALSE(png.empty());
        const engine::PixelBuffer px = engine::LoadImagePixels(png);
        ASSERT_EQ(px.width, 540);
        ASSERT_EQ(px.height, 960);
        // The button's blue at its centre (screen 74, 164 from the bottom).
        const auto* b = px.At(74, 960 - 164);
        // Rows count from the top, so the sample is at row 960 - 164 = 796; index 2 is blue and
        // index 0 red.
        EXPECT_GT(b[2], 200);
        EXPECT_LT(b[0], 120);
        // The engine holds the addresses of these two locals, which are destroyed before the shell
        // because they were declared after it, so they are taken out first.
        shell.engine().RemoveSystem(&ui);
        shell.engine().RemoveSystem(&input);
    }
    fs::remove_all(dir);
}

} // namespace
