// The liquid demo as the command line runs it headless: the pour falls from the spawner as a
// stream, the light topping dropped beside it floats on the drink, and the pictures are written.
#include "app/demos/LiquidDemo.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/platform/AppShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(LiquidDemo, PoursAStreamWithoutAFountainAndTheToppingFloats) {
    const fs::path dir = fs::temp_directory_path() / ("tiltandsip-liquid-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        engine::AppShellOptions o;
        o.headless = true;
        o.virtualClock = true;
        o.dataDir = (dir / "data").string();
        o.captureDir = (dir / "captures").string();
        o.maxSeconds = 7.9;   // the pour and the topping; the gravity turns at 8 s
        engine::AppShell shell(o);
        ASSERT_TRUE(shell.Init());
        app::BuildLiquidDemo(shell);
        auto* spawner = shell.engine().scene().Find("Spawner");
        ASSERT_NE(spawner, nullptr);
        const float outlet = spawner->transform().Position().y;
        float highest = -1e9f;
        int frames = 0;
        while (shell.RunFrame()) {
            ++frames;
            const auto& s = engine::LiquidWorld::Get()->Solver();
            for (int k = 0; k < s.LiveCount(); ++k) highest = std::max(highest, s.LivePosition(k).y);
        }
        ASSERT_GT(frames, 100);
        const auto& s = engine::LiquidWorld::Get()->Solver();
        ASSERT_GT(s.LiveCount(), 300) << "the pour ran";
        EXPECT_LE(highest, outlet) << "a particle rose above the spawner";

        // The topping (density 0.4) rides on the drink: its centre within half a unit of the
        // surface beside it, far above the cup's floor (y = 0).
        auto* topping = shell.engine().scene().Find("Topping");
        ASSERT_NE(topping, nullptr);
        const glm::vec3 t = topping->transform().Position();
        float surface = 0.0f;
        for (int k = 0; k < s.LiveCount(); ++k)
            if (std::abs(s.LivePosition(k).x - t.x) < 1.0f) surface = std::max(surface, s.LivePosition(k).y);
        EXPECT_GT(surface, 2.0f);
        EXPECT_NEAR(t.y, surface, 0.5f) << "the topping sank";
        EXPECT_TRUE(fs::exists(dir / "captures" / "liquid_000.png"));
    }
    fs::remove_all(dir);
}

} // namespace
