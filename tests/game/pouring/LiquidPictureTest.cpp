// The drink as the player sees it, measured on the liquid's picture in the real play scene: in a
// still cup its surface stands where the gauges read the level, flat across the cup, and its
// colours meet in smooth bands without pixel-sized speckle.
#include "game/support/PlayFixture.h"

#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelBuffer.h"
#include "game/play/GameManager.h"
#include "game/play/LevelData.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"
#include "game/scene/PlayScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using testing_support::PlayFixture;

namespace {

class LiquidPictureTest : public PlayFixture, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int kW = 540, kH = 960;
    engine::PixelBuffer picture{kW, kH};
    engine::Rect view{};

    /// Draws the liquid as the play camera sees it, at the game's default picture size.
    void Draw() {
        view = play.camera->WorldRect();
        liquid->RasterizeInto(picture, view.position(), view.size());
    }
    int Column(float x) const { return static_cast<int>((x - view.x) / view.width * kW); }
    /// The level the picture shows at world x: the top of the liquid (the first pixel down from
    /// the spawner at least half opaque), in units above the cup floor; 0 when there is none.
    float PictureLevel(float x) const {
        const int col = Column(x);
        const int from = static_cast<int>((view.y + view.height - game::PlayScene::kSpawnerY) / view.height * kH);
        for (int row = std::max(0, from); row < kH; ++row)
            if (picture.At(col, row)[3] >= 128) {
                const float y = view.y + view.height * (1.0f - (static_cast<float>(row) + 0.5f) / kH);
                return y - game::PlayScene::kCupFloorY;
            }
        return 0.0f;
    }
    /// Pours each valve of the drink in turn, as a player fills a cup, for `seconds` in all.
    void Pour(float seconds) {
        const auto& valves = play.uiManager->_valveList;
        for (size_t i = 0; i < valves.size(); ++i) {
            valves.at(i)->Press();
            Run(seconds / static_cast<float>(valves.size()));
            valves.at(i)->Release();
        }
    }
};

TEST_P(LiquidPictureTest, AStillDrinkShowsTheLevelTheGaugesReadFlatAndWithoutSpeckle) {
    const int drink = GetParam();
    Start();
    gm->InitLevel(play.Level(drink));
    h.Frame();
    Pour(5.0f);
    Run(3.0);   // still
    Draw();
    const float g0 = gm->_waterEffector.at(0)->surfaceLevel, g2 = gm->_waterEffector.at(2)->surfaceLevel;
    const float x0 = gm->_waterEffector.at(0)->transform().Position().x;
    const float x2 = gm->_waterEffector.at(2)->transform().Position().x;
    const float p0 = PictureLevel(x0), p2 = PictureLevel(x2);
    // Across the middle of the cup the surface is one line.
    float lo = 1e9f, hi = -1e9f;
    for (float x = -1.8f; x <= 1.81f; x += 0.1f) {
        const float level = PictureLevel(x);
        lo = std::min(lo, level);
        hi = std::max(hi, level);
    }
    // Speckle: a pixel inside the drink brighter or darker than both its neighbours along the row
    // by more than a tenth of the range, in any channel (a checker or a dither of two colours).
    int inside = 0, speckled = 0;
    for (int row = 1; row < kH - 1; ++row)
        for (int col = 1; col < kW - 1; ++col) {
            const uint8_t *l = picture.At(col - 1, row), *c = picture.At(col, row), *r = picture.At(col + 1, row);
            if (c[3] < 255 || l[3] < 255 || r[3] < 255) continue;
            ++inside;
            for (int ch = 0; ch < 3; ++ch) {
                const int dl = c[ch] - l[ch], dr = c[ch] - r[ch];
                if ((dl > 25 && dr > 25) || (dl < -25 && dr < -25)) {
                    ++speckled;
                    break;
                }
            }
        }
    std::printf("drink %d: gauges %.2f / %.2f, picture %.2f / %.2f there; surface from %.2f to %.2f across the "
                "cup; %d of %d pixels speckled\n",
                drink, g0, g2, p0, p2, lo, hi, speckled, inside);
    ASSERT_GT(g0, 2.0f);
    ASSERT_GT(g2, 2.0f);
    EXPECT_NEAR(p0, g0, 0.25f) << "the picture shows another level than the gauge at x " << x0;
    EXPECT_NEAR(p2, g2, 0.25f) << "the picture shows another level than the gauge at x " << x2;
    EXPECT_LE(hi - lo, 0.2f) << "the still surface is not flat";
    EXPECT_GT(inside, 20000);
    EXPECT_LE(speckled, inside / 1000) << "the drink's colours are speckled";
}

// Classic Boba (one colour, the boba cup), Blue Lagoon (two, the goblet), Iced Coffee (coffee and
// milk, the tall glass), Rainbow Shake (four, the jar).
INSTANTIATE_TEST_SUITE_P(Drinks, LiquidPictureTest, ::testing::Values(0, 6, 9, 16),
                         [](const auto& info) { return fmt::format("drink{}", info.param); });

} // namespace
