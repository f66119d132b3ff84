// The drink as the player sees it, measured on the liquid's picture in the real play scene: in a
// still cup its surface stands where the gauges read the level, flat across the cup, and its
// colours meet in smooth bands without pixel-sized speckle.
#include "game/support/PlayFixture.h"

#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelBuffer.h"
#include "game/play/GameManager.h"
#include "game/content/LevelData.h"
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

// Iced Coffee poured coffee first and milk first: either way the milk (its second colour, the
// top of its menu tile) settles over the coffee, with one soft band between them.
class LiquidLayerTest : public LiquidPictureTest {};

TEST_P(LiquidLayerTest, TheColoursSettleInTheLayersOfTheDrinkWhateverTheOrderOfPouring) {
    const bool milkFirst = GetParam() == 1;
    Start();
    auto level = play.Level(9);
    ASSERT_NE(level, nullptr);
    gm->InitLevel(level);
    h.Frame();
    const auto& valves = play.uiManager->_valveList;
    ASSERT_EQ(valves.size(), 2u);
    for (size_t v : {milkFirst ? size_t(1) : size_t(0), milkFirst ? size_t(0) : size_t(1)}) {
        valves.at(v)->Press();
        Run(2.5);
        valves.at(v)->Release();
    }
    Run(3.0);
    Draw();
    const glm::vec4 coffee = level->Colors.at(0), milk = level->Colors.at(1);
    // Along columns across the middle of the cup, from the surface to the floor: the share of
    // pixels nearer the milk than the coffee, in the top and the bottom third of the drink.
    const float floor = game::PlayScene::kCupFloorY;
    float topMilk = 0.0f, bottomMilk = 0.0f;
    int top = 0, bottom = 0;
    float seamLo = 1e9f, seamHi = -1e9f;   // where the milk gives way to the coffee, going down
    for (float x = -1.5f; x <= 1.51f; x += 0.25f) {
        const float level = PictureLevel(x);
        ASSERT_GT(level, 3.0f);
        const int col = Column(x);
        bool seam = false;
        for (int row = 0; row < kH; ++row) {
            const float y = view.y + view.height * (1.0f - (static_cast<float>(row) + 0.5f) / kH) - floor;
            if (y <= 0.3f || y >= level - 0.3f) continue;
            const uint8_t* p = picture.At(col, row);
            if (p[3] < 255) continue;
            auto dist = [&](const glm::vec4& c) {
                float d = 0.0f;
                for (int ch = 0; ch < 3; ++ch) d += std::abs(p[ch] / 255.0f - c[ch]);
                return d;
            };
            const float isMilk = dist(milk) < dist(coffee) ? 1.0f : 0.0f;
            if (!seam && isMilk == 0.0f) {
                seam = true;
                seamLo = std::min(seamLo, y);
                seamHi = std::max(seamHi, y);
            }
            if (y > level * 2.0f / 3.0f) {
                topMilk += isMilk;
                ++top;
            } else if (y < level / 3.0f) {
                bottomMilk += isMilk;
                ++bottom;
            }
        }
    }
    ASSERT_GT(top, 100);
    ASSERT_GT(bottom, 100);
    topMilk /= static_cast<float>(top);
    bottomMilk /= static_cast<float>(bottom);
    std::printf("%s: milk in the top third %.0f%%, in the bottom third %.0f%%; the seam from %.2f to %.2f\n",
                milkFirst ? "milk first" : "coffee first", topMilk * 100.0f, bottomMilk * 100.0f, seamLo, seamHi);
    EXPECT_GT(topMilk, 0.9f) << "the milk does not lie on top";
    EXPECT_LT(bottomMilk, 0.1f) << "the milk is not out of the bottom";
    EXPECT_LE(seamHi - seamLo, 0.6f) << "the layers meet on a slant";
}

INSTANTIATE_TEST_SUITE_P(PourOrders, LiquidLayerTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "MilkFirst" : "CoffeeFirst"; });

// Classic Boba (one colour, the boba cup), Blue Lagoon (two, the goblet), Iced Coffee (coffee and
// milk, the tall glass), Rainbow Shake (four, the jar).
INSTANTIATE_TEST_SUITE_P(Drinks, LiquidPictureTest, ::testing::Values(0, 6, 9, 16),
                         [](const auto& info) { return fmt::format("drink{}", info.param); });

} // namespace
