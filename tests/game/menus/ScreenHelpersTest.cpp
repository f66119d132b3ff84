// The small components of the game screen: the page grid, the spinning rays, the rising no-ad
// notice, the camera blur and the developer capture key.
#include "support/SceneHarness.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menus/AdPopUpMoving.h"
#include "game/menus/BlurController.h"
#include "game/menus/FelexiableLayoutGroup.h"
#include "game/menus/RotateEffect.h"
#include "game/menus/screenshot.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <filesystem>
#include <regex>

using game::FelexiableLayoutGroup;
using FitType = game::FelexiableLayoutGroup::FitType;

namespace {

/// A canvas of screen pixels (540 × 960) to hang UI under.
engine::GameObject* PixelCanvas(testing_support::SceneHarness& h) {
    auto* g = h.Create("Canvas");
    g->AddComponent<engine::RectTransform>();
    auto* canvas = g->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
    return g;
}

engine::RectTransform* Box(engine::GameObject* g, glm::vec2 size) {
    auto* r = g->AddComponent<engine::RectTransform>();
    r->SetSizeDelta(size);
    return r;
}

// ---------------------------------------------------------------------------------------------
// FelexiableLayoutGroup

struct GridCase {
    const char* name;
    FitType fit;
    int children;
    int rows, columns;    // set before the layout
    bool fitX, fitY;      // set before the layout
    int wantRows, wantColumns;
    glm::vec2 wantCell;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridTest : public testing::TestWithParam<GridCase> {};

TEST_P(GridTest, RowsColumnsAndCellsFollowTheFitType) {
    const GridCase c = GetParam();
    testing_support::SceneHarness h;
    auto* canvas = PixelCanvas(h);
    auto* g = h.Create("Grid", &canvas->transform());
    auto* rect = Box(g, {300, 330});
    auto* grid = g->AddComponent<FelexiableLayoutGroup>();
    grid->fitType = c.fit;
    grid->rows = c.rows;
    grid->columns = c.columns;
    grid->FitX = c.fitX;
    grid->FitY = c.fitY;
    grid->cellSize = {40, 50};
    for (int i = 0; i < c.children; ++i) Box(h.Create("Cell", &g->transform()), {10, 10});
    engine::LayoutRebuilder::ForceRebuildLayout(*rect);
    EXPECT_EQ(grid->rows, c.wantRows);
    EXPECT_EQ(grid->columns, c.wantColumns);
    EXPECT_NEAR(grid->cellSize.x, c.wantCell.x, 1e-3);
    EXPECT_NEAR(grid->cellSize.y, c.wantCell.y, 1e-3);
    auto* last = g->transform().GetChild(c.children - 1)->gameObject().GetComponent<engine::RectTransform>();
    EXPECT_NEAR(last->Size().x, c.wantCell.x, 1e-3);
    EXPECT_NEAR(last->Size().y, c.wantCell.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    FitTypes, GridTest,
    testing::Values(GridCase{"UniformNine", FitType::Uniform, 9, 0, 0, false, false, 3, 3, {100, 110}},
                    GridCase{"UniformTen", FitType::Uniform, 10, 0, 0, false, false, 4, 4, {75, 82.5f}},
                    GridCase{"WidthFive", FitType::Width, 5, 0, 0, false, false, 2, 3, {100, 165}},
                    GridCase{"HeighFive", FitType::Heigh, 5, 0, 0, false, false, 3, 2, {150, 110}},
                    // Fixed counts keep FitX / FitY as set: here only the width is computed.
                    GridCase{"FixedColumTwo", FitType::FixedColum, 5, 0, 2, true, false, 3, 2, {150, 50}},
                    GridCase{"FixedRowTwo", FitType::FixedRow, 5, 2, 0, false, false, 2, 3, {40, 50}}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(GridLayout, CellsSitInsidePaddingWithSpacingAndActiveChildrenFillThemInOrder) {
    testing_support::SceneHarness h;
    auto* canvas = PixelCanvas(h);
    auto* g = h.Create("Grid", &canvas->transform());
    auto* rect = Box(g, {200, 200});
    auto* grid = g->AddComponent<FelexiableLayoutGroup>();
    grid->padding = {10, 10, 20, 20};
    grid->spacing = {5, 5};
    std::vector<engine::RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Box(h.Create("Cell", &g->transform()), {10, 10}));
    cells[0]->gameObject().SetActive(false);   // counted for the grid, but takes no cell
    engine::LayoutRebuilder::ForceRebuildLayout(*rect);
    ASSERT_EQ(grid->columns, 3) << "five children, one of them hidden, still make a 3 × 3 grid";
    // Width: 200 / 3 - 2·5 / 3 - 10 / 3 - 10 / 3; height: 200 / 3 - 2·5 / 3 - 20 / 3 - 20 / 3.
    const glm::vec2 cell{200.0f / 3 - 10.0f / 3 - 20.0f / 3, 200.0f / 3 - 10.0f / 3 - 40.0f / 3};
    EXPECT_NEAR(grid->cellSize.x, cell.x, 1e-3);
    EXPECT_NEAR(grid->cellSize.y, cell.y, 1e-3);
    const engine::Rect area = rect->WorldRect();
    auto offset = [&](engine::RectTransform* r) {
        const engine::Rect w = r->WorldRect();
        return glm::vec2(w.xMin() - area.xMin(), area.yMax() - w.yMax());   // from the left, from the top
    };
    // cells[1] takes cell 0; cells[4] takes cell 3 (row 1, column 0).
    EXPECT_NEAR(offset(cells[1]).x, 10, 1e-3);
    EXPECT_NEAR(offset(cells[1]).y, 20, 1e-3);
    EXPECT_NEAR(offset(cells[2]).x, 10 + cell.x + 5, 1e-3);
    EXPECT_NEAR(offset(cells[4]).x, 10, 1e-3);
    EXPECT_NEAR(offset(cells[4]).y, 20 + cell.y + 5, 1e-3);
}

TEST(GridLayout, AFixedCountBelowOneIsLoggedAndTakenAsOneAndAnEmptyGridIsLeftAlone) {
    testing_support::SceneHarness h;
    auto* canvas = PixelCanvas(h);
    auto* g = h.Create("Grid", &canvas->transform());
    auto* rect = Box(g, {200, 200});
    auto* grid = g->AddComponent<FelexiableLayoutGroup>();
    grid->fitType = FitType::FixedColum;
    grid->columns = 0;
    grid->FitX = grid->FitY = true;
    engine::LayoutRebuilder::ForceRebuildLayout(*rect);
    EXPECT_EQ(h.log.Count("FelexiableLayoutGroup"), 0) << "no children: nothing to lay out";
    for (int i = 0; i < 3; ++i) Box(h.Create("Cell", &g->transform()), {10, 10});
    engine::LayoutRebuilder::ForceRebuildLayout(*rect);
    EXPECT_EQ(h.log.Count("columns must be at least 1", engine::LogLevel::Error), 1);
    EXPECT_EQ(grid->columns, 1);
    EXPECT_EQ(grid->rows, 3);
    EXPECT_NEAR(grid->cellSize.x, 200, 1e-3);
    EXPECT_TRUE(std::isfinite(grid->cellSize.y));
}

// ---------------------------------------------------------------------------------------------
// RotateEffect

float ZAngleOf(const engine::Transform& t) {
    const glm::quat q = t.Rotation();
    float a = glm::degrees(2.0f * std::atan2(q.z, q.w));
    if (a < 0) a += 360.0f;
    return std::fmod(a, 360.0f);
}

TEST(RotateEffectTest, ANegativeSpeedTurnsClockwiseAndKeepsTheAngleWithinAFullTurn) {
    testing_support::SceneHarness h;
    auto* g = h.Create("Rays");
    g->transform().SetEulerAngles({0, 0, 123});
    auto* spin = g->AddComponent<game::RotateEffect>();
    spin->SpeedRotZ(-50);
    EXPECT_EQ(spin->SpeedRotZ(), -50);
    EXPECT_EQ(spin->Rota(), 0) << "enabling starts from 0";
    h.Frame();
    const float first = spin->Rota();
    EXPECT_NEAR(first, 360.0f - 50.0f / 60.0f, 1e-3) << "clockwise: the angle goes down from 360";
    for (int i = 0; i < 600; ++i) {
        h.Frame();
        ASSERT_GE(spin->Rota(), 0.0f);
        ASSERT_LT(spin->Rota(), 360.0f);
    }
    // 601 frames of 1/60 s at -50°/s.
    const float want = std::fmod(360.0f * 2 - 50.0f * 601.0f / 60.0f, 360.0f);
    EXPECT_NEAR(spin->Rota(), want, 0.05);
    EXPECT_NEAR(ZAngleOf(g->transform()), spin->Rota(), 0.05);

    // Shown again: from the start.
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_EQ(spin->Rota(), 0);
    EXPECT_NEAR(ZAngleOf(g->transform()), 0.0f, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// AdPopUpMoving

TEST(AdPopUpMovingTest, TheNoticeRisesTowardsTheTopAndFadesOutInAboutThreeSeconds) {
    testing_support::SceneHarness h;
    auto* canvas = PixelCanvas(h);
    auto* notice = h.Create("NoAdNotice", &canvas->transform());
    Box(notice, {300, 80});
    auto* background = notice->AddComponent<engine::Image>();
    background->color = {0.2f, 0.3f, 0.4f, 1.0f};
    auto* label = h.Create("Label", &notice->transform());
    Box(label, {300, 80});
    auto* text = label->AddComponent<engine::Text>();
    text->color = {1, 1, 1, 1};
    notice->SetActive(false);
    auto* moving = notice->AddComponent<game::AdPopUpMoving>();
    h.Frame();

    notice->SetActive(true);   // the ad facade shows it
    EXPECT_EQ(moving->_imageBG.Get(), background);
    EXPECT_EQ(moving->_textNoAd.Get(), text);
    EXPECT_EQ(moving->_top, glm::vec2(270, 960)) << "the top centre of the 540 × 960 screen";
    EXPECT_NEAR(moving->_speedMove, 480.0f / 3.0f, 1e-3) << "from the screen's centre to its top in 3 s";
    EXPECT_NEAR(moving->_speedFade, 1.0f / 3.0f, 1e-6);
    h.RunSeconds(1.0);
    EXPECT_NEAR(notice->transform().Position().y, 480 + 160, 4);
    EXPECT_NEAR(text->color.a, 2.0f / 3.0f, 0.02);
    EXPECT_NEAR(background->color.a, 2.0f / 3.0f, 0.02);
    EXPECT_EQ(glm::vec3(background->color), glm::vec3(0.2f, 0.3f, 0.4f)) << "only the alpha changes";
    h.RunSeconds(1.8);
    EXPECT_TRUE(notice->ActiveSelf());
    h.RunSeconds(0.3);
    EXPECT_FALSE(notice->ActiveSelf()) << "gone after about 3 s";

    // Shown again: from its resting place, opaque.
    notice->SetActive(true);
    EXPECT_NEAR(notice->transform().Position().y, 480, 1e-3);
    EXPECT_EQ(text->color.a, 1.0f);
    EXPECT_EQ(background->color.a, 1.0f);
}

TEST(AdPopUpMovingTest, ATimeThatIsNotPositiveIsLoggedAndThreeSecondsAreUsed) {
    testing_support::SceneHarness h;
    auto* canvas = PixelCanvas(h);
    auto* notice = h.Create("NoAdNotice", &canvas->transform());
    Box(notice, {300, 80});
    notice->AddComponent<engine::Image>();
    notice->SetActive(false);
    auto* moving = notice->AddComponent<game::AdPopUpMoving>();
    moving->_timeMoving = 0;
    h.Frame();
    notice->SetActive(true);
    EXPECT_EQ(h.log.Count("_timeMoving must be a positive number", engine::LogLevel::Error), 1);
    EXPECT_EQ(moving->_timeMoving, 3.0f);
    EXPECT_NEAR(moving->_speedFade, 1.0f / 3.0f, 1e-6);
    h.RunSeconds(3.1);
    EXPECT_FALSE(notice->ActiveSelf()) << "without a label the background's alpha decides";
}

// ---------------------------------------------------------------------------------------------
// BlurController

engine::PixelBuffer Square(int size, int from, int to, std::uint8_t value) {
    engine::PixelBuffer p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* px = p.At(x, y);
            const bool inside = x >= from && x < to && y >= from && y < to;
            px[0] = px[1] = px[2] = inside ? value : 0;
            px[3] = 255;
        }
    return p;
}

long long RedSum(const engine::PixelBuffer& p) {
    long long sum = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) sum += p.rgba[i];
    return sum;
}

TEST(BlurControllerTest, ABrightSquareSpreadsOutAndKeepsItsLightAndAFlatPictureStaysFlat) {
    testing_support::SceneHarness h;
    auto* blur = h.Create("Camera")->AddComponent<game::BlurController>();
    ASSERT_TRUE(blur->material());
    const engine::PixelBuffer source = Square(128, 32, 96, 255);
    engine::PixelBuffer out;
    blur->OnRenderImage(source, out);
    ASSERT_EQ(out.width, 128);
    ASSERT_EQ(out.height, 128);
    EXPECT_LT(out.At(32, 64)[0], 250) << "the square's edge is softened";
    EXPECT_GT(out.At(64, 64)[0], 200) << "its middle stays bright";
    EXPECT_GT(out.At(26, 64)[0], 10) << "light reaches beyond the edge";
    EXPECT_EQ(out.At(0, 0)[3], 255);
    const double kept = static_cast<double>(RedSum(out)) / static_cast<double>(RedSum(source));
    EXPECT_NEAR(kept, 1.0, 0.15);

    // More spread: the light reaches further.
    engine::PixelBuffer wider;
    blur->blurSpread = 1.5f;
    blur->iterations = 5;
    blur->OnRenderImage(source, wider);
    EXPECT_GT(wider.At(20, 64)[0], out.At(20, 64)[0]);

    engine::PixelBuffer flat(40, 30), flatOut;
    for (auto& b : flat.rgba) b = 200;
    blur->OnRenderImage(flat, flatOut);
    for (auto b : flatOut.rgba) ASSERT_NEAR(b, 200, 1);

    engine::PixelBuffer tiny(2, 3), tinyOut;   // smaller than the quarter-size picture
    for (auto& b : tiny.rgba) b = 90;
    blur->OnRenderImage(tiny, tinyOut);
    ASSERT_EQ(tinyOut.width, 2);
    for (auto b : tinyOut.rgba) ASSERT_EQ(b, 90);
}

TEST(BlurControllerTest, OnACameraItBlursTheRenderedPictureWhileEnabled) {
    testing_support::SceneHarness h;
    auto renderer = engine::Renderer::CreateHeadless(200, 200);
    engine::RenderSystem system(*renderer);
    h.engine.AddSystem(&system);
    auto* cameraObject = h.Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 1.0f;
    camera->backgroundColor = {0, 0, 0, 1};
    auto* square = h.Create("Square")->AddComponent<engine::SpriteRenderer>();
    square->sprite = engine::Sprite::Create(engine::Texture::Solid(50, 50, 1, 1, 1, 1), 100.0f);   // 50 × 50 px
    auto* blur = cameraObject->AddComponent<game::BlurController>();

    auto redAt = [&](int x, int y) { return static_cast<int>(renderer->ReadPixels().At(x, y)[0]); };
    h.Frame();
    EXPECT_GT(redAt(70, 100), 10) << "light beside the square's left edge (75)";
    EXPECT_LT(redAt(76, 100), 250);
    blur->SetEnabled(false);
    h.Frame();
    EXPECT_EQ(redAt(70, 100), 0) << "sharp again once the blur is off";
    EXPECT_EQ(redAt(100, 100), 255);
    h.engine.RemoveSystem(&system);
}

// ---------------------------------------------------------------------------------------------
// screenshot

class KeyInput : public engine::InputBackend {
public:
    void Key(engine::KeyCode k, bool down) { state_.Key(k, down); }
};

TEST(ScreenshotTest, SpaceOrTheFlagSavesACaptureAtTwiceTheScreenSize) {
    testing_support::SceneHarness h;
    KeyInput keys;
    h.engine.AddSystem(&keys);
    auto renderer = engine::Renderer::CreateHeadless(60, 40);
    engine::RenderSystem system(*renderer);
    system.SetCaptureFolder(h.DataDir());
    h.engine.AddSystem(&system);
    h.Create("Main Camera")->AddComponent<engine::Camera>();
    auto* shot = h.Create("Screenshot")->AddComponent<game::screenshot>();
    h.RunFrames(3);
    EXPECT_TRUE(system.Captures().empty());

    keys.Key(engine::KeyCode::Space, true);
    h.Frame();
    keys.Key(engine::KeyCode::Space, false);
    h.RunFrames(3);   // held, then up: one capture only
    ASSERT_EQ(system.Captures().size(), 1u);
    const std::string name = std::filesystem::path(system.Captures()[0]).filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(shot_[0-9]+(\.[0-9]+)?\.png)"))) << name;
    const engine::PixelBuffer png = engine::LoadImagePixels(system.Captures()[0]);
    EXPECT_EQ(png.width, 120);
    EXPECT_EQ(png.height, 80);

    shot->TakeAShot = true;
    h.Frame();
    EXPECT_FALSE(shot->TakeAShot);
    EXPECT_EQ(system.Captures().size(), 2u);
    EXPECT_EQ(game::screenshot::FileName(2.5f), "shot_2.5.png");
    h.engine.RemoveSystem(&system);
    h.engine.RemoveSystem(&keys);
}

} // namespace
