/*
 * A step machine that runs on scene time plays the game through its own named controls and turns
 * the screenshots into one labelled grid picture. Start makes a cell for each drink ID, Update
 * carries index_ through the cells one step at a time, and the cells collect the crop box and file
 * name of their captures. Once index_ has passed the last cell, Compose reads those files back
 * from disk and draws them with the tiles and names. BuildDrinkSheet writes the service settings
 * first, then builds the game scene and adds the component to it.
 */
#include "app/DrinkSheet.h"

#include "app/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/TextRasterizer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILocator.h"
#include "game/play/GameManager.h"
#include "game/content/LevelData.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"
#include "game/content/ContentLibrary.h"
#include "game/scene/PlayScene.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace app {

namespace {

// The part of the play view a cell shows: the cup and the taps above it, whole, in world units.
// The valves stand about 0.95 over their centres (kTapY); the cell shows half a unit of sky
// above them.
constexpr float kLeft = -4.4f, kRight = 4.4f;
// The 1.45 is the valve's 0.95 plus the half unit of sky; the 0.6 leaves a strip below the cup
// floor.
constexpr float kBottom = game::PlayScene::kCupFloorY - 0.6f, kTop = game::PlayScene::kTapY + 1.45f;

// The sheet's cells, in pixels.
constexpr int kColumns = 8;
constexpr int kCupH = 420, kTileW = 170, kLabelH = 56, kPad = 16;
constexpr float kCupAspect = (kRight - kLeft) / (kTop - kBottom);
// The width follows from the height and the world box's aspect, so a capture cropped to that box
// fills its place without side bands.
const int kCupW = static_cast<int>(kCupH * kCupAspect);
const int kCellW = kPad + kCupW + kPad + kTileW + kPad;
constexpr int kCellH = kPad + kCupH + kLabelH;

// Presses a control by its name. False covers three cases alike: no such control, a control
// without a Button, and a Button whose Press reports false.
bool Click(const std::string& name) {
    engine::RectTransform* rect = engine::UILocator::Find(name);
    auto* button = rect ? rect->GetComponent<engine::Button>() : nullptr;
    return button && button->Press();
}

// Blends one premultiplied colour over the sheet; points outside the sheet and fully transparent
// colours change nothing. The sheet's own alpha is left as it is, so it must already be opaque.
// Half-covered red {0.5, 0, 0, 0.5} over white gives 255, 128, 128.
void Put(engine::PixelBuffer& sheet, int x, int y, const float* rgba) {
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height || rgba[3] <= 0.0f) return;
    uint8_t* d = sheet.At(x, y);
    const float a = std::min(rgba[3], 1.0f);
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::lround(rgba[c] / std::max(rgba[3], 1e-6f) * 255.0f * a + d[c] * (1.0f - a)));
}

/// Draws the part (sx, sy, sw, sh) of `src` scaled into the box (dx, dy, dw, dh) of the sheet,
/// keeping its aspect and centred; each sheet pixel averages the source pixels under it.
void Blit(engine::PixelBuffer& sheet, const engine::PixelBuffer& src, int sx, int sy, int sw, int sh, int dx, int dy,
          int dw, int dh) {
    if (src.Empty() || sw <= 0 || sh <= 0) return;
    // The smaller ratio makes the whole part fit: 340x170 into a 170x170 box gives scale 0.5, so
    // 170x85 pixels, moved down by 42 to centre it.
    const float scale = std::min(static_cast<float>(dw) / sw, static_cast<float>(dh) / sh);
    const int ow = std::max(1, static_cast<int>(sw * scale)), oh = std::max(1, static_cast<int>(sh * scale));
    dx += (dw - ow) / 2;
    dy += (dh - oh) / 2;
    for (int y = 0; y < oh; ++y) {
        // Output row y covers the source rows from y/scale up to (y+1)/scale: at scale 0.5, row 3
        // averages rows 6 and 7. When enlarging, both ends can truncate to the same row, and the
        // max keeps at least one.
        const int y0 = sy + static_cast<int>(y / scale), y1 = std::max(y0 + 1, sy + static_cast<int>((y + 1) / scale));
        for (int x = 0; x < ow; ++x) {
            const int x0 = sx + static_cast<int>(x / scale), x1 = std::max(x0 + 1, sx + static_cast<int>((x + 1) / scale));
            float sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u) {
                    if (u < 0 || v < 0 || u >= src.width || v >= src.height) continue;
                    const uint8_t* p = src.At(u, v);
                    const float a = p[3] / 255.0f;
                    // Colours are weighted by their alpha, so the hidden colour of transparent
                    // pixels doesn't bleed into the edges. The result is premultiplied, as Put
                    // expects.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] / 255.0f * a;
                    sum[3] += a;
                    // Transparent pixels count too, which softens the edges; pixels outside the
                    // source don't, so a crop reaching past the picture isn't darkened there.
                    ++n;
                }
            if (n == 0) continue;
            for (float& s : sum) s /= static_cast<float>(n);
            Put(sheet, dx + x, dy + y, sum);
        }
    }
}

// Overwrites all four channels without blending, clipped to the sheet. The components of `c` must
// lie in 0 to 1 to fit a byte.
void Fill(engine::PixelBuffer& sheet, int x0, int y0, int w, int h, glm::vec4 c) {
    for (int y = std::max(0, y0); y < std::min(sheet.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(sheet.width, x0 + w); ++x) {
            uint8_t* d = sheet.At(x, y);
            for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
        }
}

} // namespace

void DrinkSheet::Start() {
    auto levels = game::ContentLibrary::LoadLevels();
    if (drinks.empty())
        for (const auto& l : levels) drinks.push_back(l->ID);
    for (int id : drinks) {
        Cell cell;
        cell.id = id;
        for (const auto& l : levels)
            if (l->ID == id) {
                cell.name = l->name;
                cell.tile = l->previewPath;
            }
        // An empty name marks the cell as missing from here on: Open skips it and Compose labels
        // it so. The cell is still added, which keeps the sheet in the order of `drinks`.
        if (cell.name.empty()) engine::Log::Warning(fmt::format("DrinkSheet: there is no drink {}; its cell stays empty", id));
        cells_.push_back(cell);
    }
    // Loading ends within its five seconds; the menus answer once it has.
    Next(Step::Loading, 6.0);
}

// The wait counts from now, not from when the last step was due, so late frames lengthen the run
// but never shorten a step.
void DrinkSheet::Next(Step s, double wait) {
    step_ = s;
    at_ = engine::Time::TimeSinceStart() + wait;
}

// Runs at most one step per call. Even a wait of 0.0 leaves the next step to a later call.
void DrinkSheet::Update() {
    if (step_ == Step::Done || engine::Time::TimeSinceStart() < at_) return;
    auto* ui = game::UIManager::Instant();
    switch (step_) {
    case Step::Loading:
        if (!Click("Play")) engine::Log::Warning("DrinkSheet: the Play control did not answer");
        index_ = 0;
        Next(Step::Open, 1.0);
        break;
    case Step::Open: {
        while (index_ < cells_.size() && cells_[index_].name.empty()) ++index_;
        if (index_ >= cells_.size()) {
            Next(Step::Compose, 0.0);
            break;
        }
        if (!Click(fmt::format("Drink {}", cells_[index_].id))) {
            engine::Log::Warning(fmt::format("DrinkSheet: the tile of drink {} did not open; its cell stays empty",
                                             cells_[index_].id));
            // The game never left the menu, so this goes straight to the next cell without passing
            // through Back.
            ++index_;
            Next(Step::Open, 0.0);
            break;
        }
        valve_ = 0;
        Next(Step::Pour, 1.0);
        break;
    }
    case Step::Pour: {
        if (!ui) {
            Next(Step::Settle, settleSeconds);
            break;
        }
        const auto& valves = ui->_valveList;
        // valve_ is the next valve to press, so the one before it is still held and is let go
        // first. With three valves and 6 seconds, presses come at about 0, 2 and 4 seconds; a
        // fourth pass releases the last and moves on to Settle.
        if (valve_ > 0 && valve_ <= valves.size() && valves[valve_ - 1]) valves[valve_ - 1]->Release();
        if (valve_ < valves.size()) {
            if (valves[valve_]) valves[valve_]->Press();
            ++valve_;
            // The division is reached only when the list has a valve, so an empty list goes
            // directly to Settle. A null entry still uses up its share of the time.
            Next(Step::Pour, pourSeconds / static_cast<float>(valves.size()));
        } else {
            Next(Step::Settle, settleSeconds);
        }
        break;
    }
    case Step::Settle: {
        Cell& cell = cells_[index_];
        auto* cam = engine::Camera::Get();
        auto* render = engine::RenderSystem::Get();
        if (cam && render) {
            const float H = static_cast<float>(engine::Screen::Height());
            const glm::vec3 lo = cam->WorldToScreenPoint({kLeft, kBottom, 0}), hi = cam->WorldToScreenPoint({kRight, kTop, 0});
            cell.x = static_cast<int>(lo.x);
            // Screen points count up from the bottom while picture rows count down from the top,
            // so the box's upper edge becomes its first row. With H 1920, lo.y 500 and hi.y 1500,
            // y is 420 and h is 1000.
            cell.y = static_cast<int>(H - hi.y);
            cell.w = static_cast<int>(hi.x - lo.x);
            cell.h = static_cast<int>(hi.y - lo.y);
            const auto dir = std::filesystem::path(output).parent_path();
            cell.capture = (dir / fmt::format("sheet_drink_{:02d}.png", cell.id)).string();
            render->CaptureScreenshot(std::filesystem::absolute(cell.capture).string());
            ++captured_;
        }
        // Keeps the drink on screen a moment longer after the capture is requested, before Back
        // leaves it.
        Next(Step::Back, 0.1);
        break;
    }
    case Step::Back:
        if (!Click("PlayHome")) engine::Log::Warning("DrinkSheet: the way back to the drink menu did not answer");
        ++index_;
        Next(Step::Open, 1.0);
        break;
    case Step::Compose:
        Compose();
        step_ = Step::Done;
        if (quitWhenDone)
            if (auto* e = engine::Engine::Get()) e->app().Quit();
        break;
    case Step::Capture:
    case Step::Done:
        break;
    }
}

void DrinkSheet::Compose() {
    // Rounds up: 17 cells take (17 + 7) / 8 = 3 rows. Fewer than eight cells narrow the sheet to
    // their number, and with none the max below still leaves room for one blank cell.
    const int rows = static_cast<int>((cells_.size() + kColumns - 1) / kColumns);
    const int columns = std::min<int>(kColumns, static_cast<int>(cells_.size()));
    engine::PixelBuffer sheet(std::max(1, columns) * kCellW, std::max(1, rows) * kCellH);
    // Also sets the alpha to opaque, which Put relies on and doesn't do itself.
    Fill(sheet, 0, 0, sheet.width, sheet.height, {0.97f, 0.95f, 0.96f, 1.0f});
    engine::TextRasterizer text;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        const int cx = static_cast<int>(i % kColumns) * kCellW, cy = static_cast<int>(i / kColumns) * kCellH;
        // The panel is inset by 8 pixels on each side, so neighbouring panels stand 16 apart.
        Fill(sheet, cx + kPad / 2, cy + kPad / 2, kCellW - kPad, kCellH - kPad, {1.0f, 1.0f, 1.0f, 1.0f});
        if (!cell.capture.empty()) {
            const engine::PixelBuffer shot = engine::LoadImagePixels(cell.capture);
            Blit(sheet, shot, cell.x, cell.y, cell.w, cell.h, cx + kPad, cy + kPad, kCupW, kCupH);
        }
        if (!cell.tile.empty()) {
            const engine::PixelBuffer tile =
                engine::LoadImagePixels((std::filesystem::path(engine::Resources::Root()) / (cell.tile + ".png")).string());
            Blit(sheet, tile, 0, 0, tile.width, tile.height, cx + 2 * kPad + kCupW, cy + kPad + kCupH / 4, kTileW, kTileW);
        }
        engine::TextRequest label;
        label.text = cell.name.empty() ? fmt::format("{}: missing", cell.id) : fmt::format("{}  {}", cell.id, cell.name);
        label.fontSize = 30;
        label.color = {0.23f, 0.16f, 0.29f, 1.0f};
        label.richText = false;
        auto rendered = text.Render(label);
        if (rendered && rendered->texture) {
            const engine::PixelBuffer& px = rendered->texture->Pixels();
            // The label box starts 4 pixels under the cup and is 44 high, ending at cy + 484, just
            // where the white panel ends. Blit scales the text to fit, so a long name comes out
            // smaller.
            Blit(sheet, px, 0, 0, px.width, px.height, cx + kPad, cy + kPad + kCupH + 4, kCellW - 2 * kPad, kLabelH - 12);
        }
    }
    if (engine::SavePng(sheet, output)) engine::Log::Info("DrinkSheet: " + output);
}

void BuildDrinkSheet(engine::AppShell& shell) {
    // Every drink open, no interstitial between them and no ad over the picture.
    const auto dir = std::filesystem::path(shell.app().PersistentDataPath());
    const auto remote = dir / "sheet_remote.json";
    std::string all;
    // Builds "0,1,...,63"; a drink with an ID above 63 would need a higher bound here.
    for (int i = 0; i < 64; ++i) all += (i ? "," : "") + std::to_string(i);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // settings below name it.
    std::ofstream(remote) << nlohmann::json{{"DRINK", all}, {"Time_Inter", "100000"}}.dump();
    const nlohmann::json services = {
        {"remoteconfig", {{"source", remote.string()}}},
        {"mediation",
         {{"app_open", {{"fill_rate", 0}}}, {"interstitial", {{"fill_rate", 0}}}, {"banner", {{"fill_rate", 0}}}}},
        {"mobileads", {{"banner", {{"fill_rate", 0}}}}},
    };
    // Loaded ahead of BuildGameScene, so whatever reads the settings while the scene is built
    // already finds these.
    sdk::ServicesConfig::LoadText(services.dump(), "drink sheet services");
    BuildGameScene(shell);
    // `drinks` stays empty, which makes Start take the whole catalogue. `output` and
    // `quitWhenDone` are first read in later steps of Update, so they can be set after the
    // component is added.
    auto* sheet = shell.engine().scene().CreateGameObject("DrinkSheet")->AddComponent<DrinkSheet>();
    const std::string folder = shell.options().captureDir.empty() ? dir.string() : shell.options().captureDir;
    sheet->output = (std::filesystem::path(folder) / "sheet.png").string();
    sheet->quitWhenDone = true;
}

} // namespace app
