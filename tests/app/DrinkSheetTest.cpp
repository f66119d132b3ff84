// The contact sheet of the drinks, made in the whole game scene: each drink is poured through the
// drink menu and its valves, captured and laid out beside its menu tile with its name. The sheet
// is written into the run's own data folder (kept when the test fails), so that runs side by
// side never read each other's sheet.
#include "app/DrinkSheet.h"
#include "tests/app/GameRun.h"

#include "engine/core/Engine.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The share of the sheet box (x, y, w, h) within 40 per channel of the colour c (0..255).
float ShareOf(const engine::PixelBuffer& sheet, int x, int y, int w, int h, int r, int g, int b) {
    int n = 0, hit = 0;
    for (int v = y; v < y + h && v < sheet.height; ++v)
        for (int u = x; u < x + w && u < sheet.width; ++u) {
            const uint8_t* p = sheet.At(u, v);
            ++n;
            hit += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
        }
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
}

TEST(DrinkSheetTest, EachDrinkIsPouredCapturedAndLaidOutBesideItsTile) {
    app_test::GameRun run("tiltandsip-drink-sheet", "", R"({"DRINK": "0,9,16", "Time_Inter": "100000"})");
    run.AddServices({{"mediation", {{"app_open", {{"fill_rate", 0}}}, {"banner", {{"fill_rate", 0}}}}},
                     {"mobileads", {{"banner", {{"fill_rate", 0}}}}}});
    ASSERT_TRUE(run.Start());
    // The sheet captures the frames it needs: the renderer runs for this test.
    auto& render = run.shell().renderSystem();
    run.shell().engine().AddSystem(&render);
    auto* sheet = run.shell().engine().scene().CreateGameObject("DrinkSheet")->AddComponent<app::DrinkSheet>();
    // Classic Boba (one colour), Iced Coffee (two), Rainbow Shake (four, in the jar), and one
    // that does not exist.
    sheet->drinks = {0, 9, 16, 99};
    sheet->pourSeconds = 4.0f;
    sheet->settleSeconds = 1.5f;
    sheet->output = (run.dir() / "sheet.png").string();
    for (double t = 10.0; t < 80.0 && !sheet->Done(); t += 10.0) run.RunUntil(t);
    run.shell().engine().RemoveSystem(&render);
    ASSERT_TRUE(sheet->Done());
    EXPECT_EQ(sheet->Captured(), 3);
    EXPECT_TRUE(run.log.Contains("DrinkSheet: there is no drink 99"));

    const engine::PixelBuffer png = engine::LoadImagePixels(sheet->output);
    ASSERT_FALSE(png.Empty()) << sheet->output;
    // Four cells in one row; each holds its drink in the cup (left) and its tile (right).
    const int cellW = png.width / 4;
    EXPECT_EQ(png.height, 16 + 420 + 56);
    struct Expect {
        int cell, r, g, b;
    };
    // The drinks' first colours: Classic Boba's tea, Iced Coffee's coffee (under the milk),
    // Rainbow Shake's yellow (its second layer).
    for (const Expect& e : {Expect{0, 200, 159, 122}, Expect{1, 111, 78, 55}, Expect{2, 255, 202, 58}}) {
        const int x = e.cell * cellW;
        EXPECT_GT(ShareOf(png, x + 16, 16, cellW / 2, 420, e.r, e.g, e.b), 0.02f) << "cup of cell " << e.cell;
        EXPECT_GT(ShareOf(png, x + cellW - 16 - 170, 16 + 420 / 4, 170, 170, e.r, e.g, e.b), 0.01f)
            << "tile of cell " << e.cell;
    }
    // The cup's part of each cell shows the valves whole: its top rows are the sky above them,
    // not a valve cut through.
    for (int cell = 0; cell < 3; ++cell)
        EXPECT_GT(ShareOf(png, cell * cellW + 16, 16, cellW / 2, 3, 255, 232, 240), 0.98f) << "top of cell " << cell;
    // The missing drink's cell has neither.
    EXPECT_LT(ShareOf(png, 3 * cellW + 16, 16, cellW / 2, 420, 200, 159, 122), 0.001f);
}

} // namespace
