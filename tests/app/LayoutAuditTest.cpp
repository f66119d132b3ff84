// The layout audit of the real game scene: every screen a player meets (home, the drink menu's
// first and last page, the play screen with each cup and with Finish up, drinking, each buffet
// step) built by a scripted run, at three phone sizes, checked on the live UI tree in all four
// languages (in the three besides English no label may still show an English text that has a
// translation); the layered Rainbow Shake's picture checked for dithering; and every ad
// overlay's texts at the same sizes. Each finding names the screen, the element and the
// rectangles. With TS_LAYOUT_CAPTURES set to a folder, each audited screen is also captured
// there, for a look.
#include "GameRun.h"
#include "LayoutAudit.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/localisation/LanguageManager.h"
#include "game/items/CupManager.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/content/ContentLibrary.h"
#include "game/scene/PlayScene.h"
#include "game/play/GameManager.h"
#include "game/play/GameMode.h"
#include "game/content/LevelData.h"
#include "game/play/UIManager.h"
#include "game/menus/BuffetTargetLine.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "sdk/mediation/AdOverlay.h"
#include "sdk/mediation/AdSurface.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using app_test::LayoutAudit;

struct Size {
    int w, h;
};
const Size kSizes[] = {{540, 960}, {1080, 1920}, {1080, 2400}};

constexpr double kBuffet = 27.2;

/// The whole road through the game: home, the drink menu paged to its end and back, a drink with
/// a topping and Finish, drinking, back to the menu and home, then buffet mode step by step.
std::string Script(Size s) {
    const engine::Rect close = sdk::AdOverlay::CloseRect(s.w, s.h);
    const std::string closeAd = fmt::format("tap {:.0f},{:.0f}", close.center().x, close.center().y);
    std::string out = "5.4 " + closeAd + "\n5.6 tap \"Play\"\n";
    const std::string left = fmt::format("{},{} {},{} 0.2", s.w * 8 / 10, s.h / 2, s.w * 2 / 10, s.h / 2);
    const std::string right = fmt::format("{},{} {},{} 0.2", s.w * 2 / 10, s.h / 2, s.w * 8 / 10, s.h / 2);
    for (double t : {6.4, 7.2, 8.0, 8.8}) out += fmt::format("{:.1f} drag {}\n", t, left);
    for (double t : {10.2, 11.0, 11.8, 12.6}) out += fmt::format("{:.1f} drag {}\n", t, right);
    out += R"(13.6 tap "Drink 0"
18.4 tap "Topping 1"
19.6 tap "Finish"
25.6 tap "Back"
26.4 tap "MenuHome"
)";
    for (auto [at, command] : std::initializer_list<std::pair<double, const char*>>{
             {0.0, "tap \"Buffet\""}, {0.5, "close"}, {1.0, "tap \"BuffetTile\""}, {2.2, "tap \"Next\""},
             {3.4, "hold \"Valve 0\" 2.5"}, {6.0, "hold \"Valve 1\" 2.5"}, {15.9, "tap \"Next\""}, {17.4, "tap \"BuffetTile\""},
             {20.2, "tap \"Next\""}, {21.6, "tap \"BuffetTile\""}, {22.4, "tap \"Next\""}, {26.4, "tap \"Replay\""}, {27.4, "close"},
             {29.0, "tap \"Home\""}, {30.0, "tap \"HomeSettings\""}, {31.5, "tap \"SettingsClose\""}})
        // A mode switch brings its paced interstitial: closed a moment later.
        out += fmt::format("{:.1f} {}\n", kBuffet + at, std::string(command) == "close" ? closeAd : command);
    return out;
}

// Projects two opposite corners, then takes the smaller coordinates and absolute differences, so
// width and height come out non-negative whichever corner lands lower left. Two corners suffice as
// long as the camera does not rotate the rectangle on the screen.
engine::Rect ToScreen(const engine::Rect& world, const engine::Camera& camera, Size s) {
    const glm::vec2 lo = camera.WorldToScreen({world.x, world.y, 0}, static_cast<float>(s.w), static_cast<float>(s.h));
    const glm::vec2 hi =
        camera.WorldToScreen({world.xMax(), world.yMax(), 0}, static_cast<float>(s.w), static_cast<float>(s.h));
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
}

/// The screen rectangle of a cup's drawn glass (handle and rim included).
engine::Rect GlassOnScreen(engine::GameObject& cup, const engine::Camera& camera, Size s) {
    // The glass is expected on the cup's first child. Without a child, or without a sprite on it,
    // the result is an empty rectangle.
    if (cup.transform().ChildCount() == 0) return {};
    auto* glass = cup.transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
    return glass ? ToScreen(glass->WorldBounds(), camera, s) : engine::Rect{};
}

/// The screen rectangle of the body that holds the drink: the walls' outer corners.
engine::Rect BodyOnScreen(engine::GameObject& cup, const engine::Camera& camera, Size s) {
    // The bounds start inside out, so the first wall point replaces both. If there is no point at
    // all they stay that way, which the test after the loop recognises.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (auto* wall : cup.GetComponents<engine::PolygonCollider2D>())
        for (glm::vec2 p : wall->points) {
            // Collider points are local to the cup. They are transformed first, so that the cup's
            // position and scale count in the measured width.
            const glm::vec3 w = cup.transform().TransformPoint({p, 0});
            lo = glm::min(lo, glm::vec2(w));
            hi = glm::max(hi, glm::vec2(w));
        }
    if (lo.x > hi.x) return {};
    return ToScreen({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, camera, s);
}

// A missing object, or one without a RectTransform, gives an empty rectangle and not a failure.
// The columns found this way are compared directly with screen pixels.
engine::Rect WorldRectOf(engine::Scene& scene, const std::string& name) {
    auto* g = scene.Find(name);
    auto* r = g ? g->GetComponent<engine::RectTransform>() : nullptr;
    return r ? r->WorldRect() : engine::Rect{};
}

// The comparisons are strict, so rectangles that share just an edge do not meet: one ending at x =
// 100 and one starting at x = 100 are apart.
bool Meet(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

engine::Rect RectOf(engine::GameObject* g) {
    auto* r = g ? g->GetComponent<engine::RectTransform>() : nullptr;
    return r ? r->WorldRect() : engine::Rect{};
}

/// Finds an object by name, active or not.
engine::GameObject* AnyNamed(engine::Scene& scene, const std::string& name) {
    for (auto* g : scene.AllObjects())
        if (g->name == name) return g;
    return nullptr;
}

/// Each English text of the translation table that reads otherwise in `code`, with that text.
std::map<std::string, std::string> EnglishTexts(const ZOLT::LanguageManager& languages, const std::string& code) {
    std::map<std::string, std::string> out;
    for (const auto& [key, texts] : languages._languageDict) {
        const auto en = texts.find("EN"), local = texts.find(code);
        if (en != texts.end() && local != texts.end() && !en->second.empty() && en->second != local->second)
            out.emplace(en->second, local->second);
    }
    return out;
}

class Auditor {
public:
    Auditor(app_test::GameRun& run, Size size) : run_(run), size_(size) {
        if (const char* dir = std::getenv("TS_LAYOUT_CAPTURES")) {
            // An empty captures_ means no pictures are wanted; Screen tests for that.
            captures_ = dir;
            std::filesystem::create_directories(captures_);
        }
    }
    /// Whatever was found is reported, also when the test stops early.
    ~Auditor() {
        // A failed ASSERT returns from the test body, which still runs this destructor. The check
        // here has to be an EXPECT, because a fatal assertion cannot be used in a destructor.
        const auto findings = Findings();
        std::string all;
        for (const auto& f : findings) all += "\n  " + f;
        EXPECT_TRUE(findings.empty()) << findings.size() << " layout findings:" << all;
    }

    /// Audits the screen as it is now, its texts in each of the four languages. `banner`: the
    /// bottom banner is up on this screen.
    LayoutAudit& Screen(const std::string& name, bool banner = false) {
        const engine::Rect bannerArea = banner ? sdk::AdOverlay::BannerRect(size_.w, size_.h, false) : engine::Rect{};
        const std::string screen = fmt::format("{} at {}x{}", name, size_.w, size_.h);
        audits_.emplace_back(
            std::make_unique<LayoutAudit>(run_.shell().engine(), screen, glm::vec2(size_.w, size_.h), bannerArea));
        LayoutAudit& audit = *audits_.back();
        if (!captures_.empty()) {
            std::string file = fmt::format("{:02d}-{}x{}-{}.png", audits_.size(), size_.w, size_.h, name);
            std::replace_if(file.begin(), file.end(), [](char c) { return c == ' ' || c == ','; }, '_');
            const std::string path = run_.Capture(file);
            if (!path.empty())
                std::filesystem::copy_file(path, std::filesystem::path(captures_) / file,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_FALSE(audit.Elements().empty()) << screen << " shows nothing";
        audit.Bounds();
        audit.Overlaps();
        audit.Aspects();
        audit.Backdrops();
        auto* languages = ZOLT::LanguageManager::_instant.Get();
        for (auto language :
             {ZOLT::LanguageName::EN, ZOLT::LanguageName::PO, ZOLT::LanguageName::HI, ZOLT::LanguageName::SP}) {
            if (languages) {
                languages->ChangeLanguage(language);
                run_.shell().RunFrame();
            }
            const std::string code = ZOLT::LanguageNameText(language);
            LayoutAudit texts(run_.shell().engine(), screen + " in " + code, glm::vec2(size_.w, size_.h));
            texts.Texts(run_.shell().renderer().Text());
            if (languages && language != ZOLT::LanguageName::EN) texts.Untranslated(EnglishTexts(*languages, code), code);
            for (const auto& f : texts.Findings()) audit.Note(f);
            if (!languages) break;
        }
        if (languages) languages->ChangeLanguage(ZOLT::LanguageName::EN);
        return audit;
    }

    std::vector<std::string> Findings() const {
        std::vector<std::string> out;
        // Findings come out in the order the screens were visited.
        for (const auto& a : audits_) out.insert(out.end(), a->Findings().begin(), a->Findings().end());
        return out;
    }

private:
    app_test::GameRun& run_;
    Size size_;
    std::vector<std::unique_ptr<LayoutAudit>> audits_;
    std::string captures_;
};

class LayoutAuditTest : public ::testing::TestWithParam<Size> {};

TEST_P(LayoutAuditTest, EveryScreenOfTheGameFitsTheScreen) {
    const Size size = GetParam();
    app_test::GameRun run(fmt::format("tiltandsip-layout-{}x{}", size.w, size.h), Script(size),
                          R"({"TOPING": "0,1,2,3,4", "CUP": "0,1,2,3", "CUPBUFFET": "0", "TOPPINGBUFFET": "0",
                              "STRAW": "0", "Time_Inter": "1000"})");
    run.SetScreenSize(size.w, size.h);
    ASSERT_TRUE(run.Start());
    engine::Scene& scene = run.shell().engine().scene();
    Auditor audit(run, size);

    run.RunUntil(1.0);
    audit.Screen("loading");
    run.RunUntil(5.3);
    audit.Screen("home");
    run.RunUntil(6.2);
    audit.Screen("drink menu, first page");
    // Every drink tile carries the drink's translated name.
    if (auto* tile = scene.Find("Drink 0")) {
        auto* languages = ZOLT::LanguageManager::_instant.Get();
        ASSERT_NE(languages, nullptr);
        std::string shown;
        for (auto* label : tile->GetComponentsInChildren<engine::Text>())
            if (label->gameObject().ActiveInHierarchy()) shown += label->GetText();
        EXPECT_EQ(shown, languages->Translator("drink_00")) << "the tile of drink 0 is labelled";
        EXPECT_NE(shown, "drink_00") << "the English name is in the table";
    } else {
        ADD_FAILURE() << "no tile for drink 0";
    }
    run.RunUntil(10.0);
    audit.Screen("drink menu, last page");

    run.RunUntil(14.4);
    auto* gm = game::GameManager::Instant();
    auto* cups = game::CupManager::Instant();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(cups, nullptr);
    ASSERT_TRUE(gm->CanvasGame() && gm->CanvasGame()->ActiveSelf()) << "drink 0 is being made";
    auto* camera = scene.Find("Main Camera")->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    // The drink's own cup is one the remote values (the packaged document's "CUP") open: its
    // button shows no lock.
    const engine::GameObject* levelCup = cups->CurrentCup();
    ASSERT_NE(levelCup, nullptr) << "drink 0 placed no cup";
    const std::string levelCupName = levelCup->name;
    if (auto* button = scene.Find("Cup_" + levelCupName)) {
        EXPECT_FALSE(button->transform().GetChild(0)->gameObject().ActiveSelf())
            << "drink 0 is played in " << levelCupName << ", whose button shows it locked";
    } else {
        ADD_FAILURE() << "no button for " << levelCupName;
    }

    // Each cup in turn: one width, centred between the cup and topping columns, clear of every
    // control and of the banner.
    std::map<std::string, engine::Rect> glasses, bodies;
    const engine::Rect bannerArea = sdk::AdOverlay::BannerRect(size.w, size.h, false);
    for (const auto& entry : game::ContentLibrary::LoadCups()) {
        cups->ChangeCup(entry.cupTemplate, false);
        run.RunUntil(run.Now() + 0.1);
        auto* cup = cups->CurrentCup();
        ASSERT_NE(cup, nullptr) << entry.name;
        // What the glass prints behind the drink is drawn under the drink and the glass.
        if (auto* liquid = run.shell().engine().GetSystem<engine::LiquidWorld>()) {
            const int glassOrder =
                cup->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>()->sortingOrder;
            for (auto* sr : cup->GetComponentsInChildren<engine::SpriteRenderer>())
                if (sr->gameObject().name == "Back") {
                    EXPECT_LT(sr->sortingOrder, liquid->Def().sortingOrder) << entry.name;
                    EXPECT_LT(sr->sortingOrder, glassOrder) << entry.name;
                }
        }
        // The floor stands where the gauges measure from, whatever the glass stands on.
        float floorTop = -1e9f;
        for (auto* wall : cup->GetComponents<engine::PolygonCollider2D>()) {
            float lowest = 1e9f, highest = -1e9f;
            for (glm::vec2 p : wall->points) {
                const float y = cup->transform().TransformPoint({p, 0}).y;
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
            if (highest - lowest < 1.0f) floorTop = highest;   // the floor: the one flat piece
        }
        EXPECT_NEAR(floorTop, game::PlayScene::kCupFloorY, 1e-3f) << entry.name << "'s floor";
        // The goblet stands on a stem and a foot drawn under its floor: the picture reaches
        // there, and the screen shows it where the stem's neck is.
        if (entry.name == "cup_goblet") {
            auto* glassRenderer = cup->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(glassRenderer, nullptr);
            EXPECT_LT(glassRenderer->WorldBounds().y, game::PlayScene::kCupFloorY - 0.5f) << "the goblet has no stem";
            const glm::vec2 neck =
                camera->WorldToScreen({0.0f, game::PlayScene::kCupFloorY - 0.35f, 0.0f}, float(size.w), float(size.h));
            auto seen = [&] {
                run.Capture("goblet-stem.png");
                const engine::PixelBuffer px = run.shell().renderer().ReadPixels();
                const std::uint8_t* p = px.At(int(neck.x), px.height - 1 - int(neck.y));   // rows from the top
                return glm::ivec3(p[0], p[1], p[2]);
            };
            const glm::ivec3 with = seen();
            glassRenderer->SetEnabled(false);
            const glm::ivec3 without = seen();
            glassRenderer->SetEnabled(true);
            const glm::ivec3 d = glm::abs(with - without);
            EXPECT_GT(d.x + d.y + d.z, 30) << "nothing drawn under the goblet's floor";
        }
        const engine::Rect glass = GlassOnScreen(*cup, *camera, size), body = BodyOnScreen(*cup, *camera, size);
        glasses[entry.name] = glass;
        bodies[entry.name] = body;
        auto& screen = audit.Screen("play screen with " + entry.name, true);
        screen.ClearOfControls(entry.name, glass);
        if (Meet(glass, bannerArea))
            screen.Fail(entry.name, "under the banner: " + LayoutAudit::Describe(glass) + " and " +
                                        LayoutAudit::Describe(bannerArea));
        const engine::Rect cupColumn = WorldRectOf(scene, "Cups"), toppingColumn = WorldRectOf(scene, "Toppings");
        if (glass.x < cupColumn.xMax() || glass.xMax() > toppingColumn.x)
            screen.Fail(entry.name, "runs into the cup or topping column: " + LayoutAudit::Describe(glass) +
                                        " between " + LayoutAudit::Describe(cupColumn) + " and " +
                                        LayoutAudit::Describe(toppingColumn));
        const float middle = (cupColumn.xMax() + toppingColumn.x) / 2;
        if (std::fabs(body.center().x - middle) > 0.02f * static_cast<float>(size.w))
            screen.Fail(entry.name, fmt::format("off centre: {} centred at {:.0f}, the play area at {:.0f}",
                                                LayoutAudit::Describe(body), body.center().x, middle));
    }
    ASSERT_FALSE(bodies.empty());
    const auto [narrow, wide] = std::minmax_element(
        bodies.begin(), bodies.end(), [](const auto& a, const auto& b) { return a.second.width < b.second.width; });
    EXPECT_LE(wide->second.width, narrow->second.width * 1.04f)
        << "the cups are not drawn at one width: " << narrow->first << " " << LayoutAudit::Describe(narrow->second)
        << ", " << wide->first << " " << LayoutAudit::Describe(wide->second);
    for (const auto& entry : game::ContentLibrary::LoadCups())
        if (entry.name == levelCupName) cups->ChangeCup(entry.cupTemplate, false);

    // One to four valves: clear of every control and of each other (the audit), and of the cup.
    auto* ui = game::UIManager::Instant();
    ASSERT_NE(ui, nullptr);
    std::vector<glm::vec4> levelColours;
    for (const auto& v : ui->_valveList)
        if (v) levelColours.push_back(v->waterColor());
    const std::vector<glm::vec4> four = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (size_t n = 1; n <= four.size(); ++n) {
        ui->DisableValvle();
        ui->InitValve({four.begin(), four.begin() + static_cast<std::ptrdiff_t>(n)});
        run.shell().RunFrame();
        auto& screen = audit.Screen(fmt::format("play screen with {} valves", n), true);
        int shown = 0;
        for (const auto& v : ui->_valveList) {
            if (!v) continue;
            ++shown;
            const engine::Rect r = RectOf(&v->gameObject());
            for (const auto& [name, glass] : glasses)
                if (Meet(r, glass)) screen.Fail(v->gameObject().name, "over the glass of " + name);
        }
        EXPECT_EQ(shown, static_cast<int>(n));
        // The ad-break card between the valves and the cup: over neither.
        if (auto* card = gm->Ads_break.Get()) {
            card->SetActive(true);
            run.shell().RunFrame();
            const engine::Rect c = RectOf(card);
            for (const auto& [name, glass] : glasses)
                if (Meet(c, glass)) screen.Fail("AdsBreak", "over the glass of " + name + ": " + LayoutAudit::Describe(c));
            for (const auto& v : ui->_valveList)
                if (v && Meet(c, RectOf(&v->gameObject())))
                    screen.Fail("AdsBreak", "over " + v->gameObject().name + ": " + LayoutAudit::Describe(c));
            if (n == four.size()) audit.Screen("play screen, ads break", true);
            card->SetActive(false);
        } else {
            ADD_FAILURE() << "no ad-break card";
        }
    }
    ui->DisableValvle();
    ui->InitValve(levelColours);
    ASSERT_LT(run.Now(), 18.3) << "the cups and valves were looked at before the topping drops";

    run.RunUntil(19.2);
    auto* finish = scene.Find("Finish");
    ASSERT_TRUE(finish && finish->ActiveInHierarchy()) << "a topping dropped shows Finish";
    {
        auto& screen = audit.Screen("play screen, Finish up", true);
        const engine::Rect finishRect = finish->GetComponent<engine::RectTransform>()->WorldRect();
        for (const auto& [name, glass] : glasses)
            if (Meet(finishRect, glass))
                screen.Fail("Finish", "over the glass of " + name + ": " + LayoutAudit::Describe(finishRect) + " and " +
                                          LayoutAudit::Describe(glass));
    }
    run.RunUntil(20.6);
    audit.Screen("play screen, title");
    run.RunUntil(25.4);
    audit.Screen("play screen, drinking");
    // The shake prompt stays above every cup's rim.
    if (auto* prompt = AnyNamed(scene, "ShakePrompt")) {
        const bool was = prompt->ActiveSelf();
        prompt->SetActive(true);
        run.shell().RunFrame();
        auto& screen = audit.Screen("play screen, shake prompt");
        const engine::Rect p = RectOf(prompt);
        for (const auto& [name, glass] : glasses)
            if (Meet(p, glass)) screen.Fail("ShakePrompt", "over the glass of " + name + ": " + LayoutAudit::Describe(p));
        prompt->SetActive(was);
    } else {
        ADD_FAILURE() << "no shake prompt";
    }

    // Buffet mode, step by step.
    auto* buffet = game::BuffetControler::Instant();
    ASSERT_NE(buffet, nullptr);
    auto* menu = buffet->MenuBuffet();
    ASSERT_NE(menu, nullptr);
    const double b = kBuffet;
    run.RunUntil(b + 0.9);
    ASSERT_EQ(gm->GameMode(), game::GameMode::Buffet);
    EXPECT_EQ(menu->IdStep(), 0);
    audit.Screen("buffet, cups");
    // Pouring: the line shows where NEXT comes, and a few seconds of pouring reach it.
    run.RunUntil(b + 4.5);
    EXPECT_EQ(menu->IdStep(), 1);
    auto* target = buffet->gameObject().GetComponent<game::BuffetTargetLine>();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->Showing()) << "the pouring step shows the level to reach";
    if (auto* line = target->line.Get(); line && !gm->_waterEffector.empty()) {
        EXPECT_NEAR(line->transform().Position().y, gm->_waterEffector.front()->transform().Position().y + 7.0f, 0.01f);
        auto* cup = cups->CurrentCup();
        ASSERT_NE(cup, nullptr);
        const engine::Rect glass = GlassOnScreen(*cup, *camera, size);
        const engine::Rect drawn = ToScreen(line->WorldBounds(), *camera, size);
        EXPECT_TRUE(Meet(drawn, glass) && drawn.width >= glass.width * 0.9f)
            << "the line " << LayoutAudit::Describe(drawn) << " runs across the glass " << LayoutAudit::Describe(glass);
    }
    audit.Screen("buffet, pouring");
    run.RunUntil(b + 9.4);
    EXPECT_TRUE(menu->btnNext->gameObject().ActiveSelf()) << "six seconds of pouring bring NEXT";
    run.RunUntil(b + 15.8);
    EXPECT_EQ(menu->IdStep(), 1);
    {
        auto& screen = audit.Screen("buffet, poured");
        // The drink in the cup: no dithered fringe, no checker.
        auto* cup = cups->CurrentCup();
        ASSERT_NE(cup, nullptr);
        run.Capture("liquid.png");
        screen.Dither("the drink in " + cup->name, run.shell().renderer().ReadPixels(), BodyOnScreen(*cup, *camera, size));
        // NEXT has come: it stands beside the glass, not on it.
        const engine::Rect glass = GlassOnScreen(*cup, *camera, size);
        const engine::Rect next = menu->btnNext->GetComponent<engine::RectTransform>()->WorldRect();
        EXPECT_FALSE(Meet(next, glass)) << "NEXT " << LayoutAudit::Describe(next) << " is on the glass "
                                        << LayoutAudit::Describe(glass);
    }
    run.RunUntil(b + 18.4);
    EXPECT_EQ(menu->IdStep(), 2);
    audit.Screen("buffet, toppings");
    run.RunUntil(b + 22.3);
    EXPECT_EQ(menu->IdStep(), 3);
    audit.Screen("buffet, straws");
    run.RunUntil(b + 23.9);
    EXPECT_EQ(menu->IdStep(), 4);
    audit.Screen("buffet, drinking");
    run.RunUntil(b + 26.3);
    EXPECT_TRUE(menu->replay->gameObject().ActiveSelf()) << "replay once the character has drunk";
    audit.Screen("buffet, done");
    run.RunUntil(b + 28.5);
    EXPECT_EQ(menu->IdStep(), 0) << "replay starts again at the cup";
    EXPECT_FALSE(menu->replay->gameObject().ActiveInHierarchy()) << "replay has done its job";
    audit.Screen("buffet, cups again");

    // The settings screen from the home screen, then each popup over the home screen.
    run.RunUntil(b + 31.0);
    auto* settings = scene.Find("SettingsScreen");
    ASSERT_TRUE(settings && settings->ActiveInHierarchy()) << "the home screen's settings control opens them";
    audit.Screen("settings");
    run.RunUntil(b + 32.0);
    for (const char* name : {"RatePopup", "ForceUpdatePopup"}) {
        engine::GameObject* popup = nullptr;   // inactive until asked for
        for (auto* g : scene.AllObjects())
            if (g->name == name) popup = g;
        if (!popup) {
            ADD_FAILURE() << "no " << name << " in the scene";
            continue;
        }
        popup->SetActive(true);
        run.RunUntil(run.Now() + 0.1);
        audit.Screen(name);
        popup->SetActive(false);
    }

    // The drink menu again, with its new-drink popup, then the no-ad notice rising over it: the
    // notice never reaches the title.
    auto* drinkMenu = AnyNamed(scene, "DrinkMenu");
    ASSERT_NE(drinkMenu, nullptr);
    drinkMenu->SetActive(true);
    run.RunUntil(run.Now() + 0.2);
    if (auto* popup = AnyNamed(scene, "NewDrinkPopup")) {
        popup->SetActive(true);
        run.RunUntil(run.Now() + 0.1);
        audit.Screen("new drink popup");
        popup->SetActive(false);
    } else {
        ADD_FAILURE() << "no new-drink popup";
    }
    auto* notice = AnyNamed(scene, "NoAdNotice");
    ASSERT_NE(notice, nullptr);
    notice->SetActive(true);
    const engine::Rect title = RectOf(AnyNamed(scene, "DrinkMenuTitle"));
    auto& noticeScreen = audit.Screen("drink menu, no-ad notice");
    for (int step = 0; step < 16 && notice->ActiveSelf(); ++step) {
        const engine::Rect n = RectOf(notice);
        if (Meet(n, title))
            noticeScreen.Fail("NoAdNotice", fmt::format("over the title after {:.1f} s: {} and {}", step * 0.2,
                                                        LayoutAudit::Describe(n), LayoutAudit::Describe(title)));
        run.RunUntil(run.Now() + 0.2);
    }
    EXPECT_FALSE(notice->ActiveSelf()) << "the notice fades out";
}

// Rainbow Shake, four layers in the jar, poured from the drink menu's second page valve by valve
// and left to settle: its layers meet without a dithered fringe or checker, at each size.
TEST_P(LayoutAuditTest, TheLayeredRainbowShakeShowsNoDither) {
    const Size size = GetParam();
    const engine::Rect close = sdk::AdOverlay::CloseRect(size.w, size.h);
    const std::string script = fmt::format(R"(5.4 tap {:.0f},{:.0f}
5.6 tap "Play"
6.4 drag {},{} {},{} 0.2
7.4 tap "Drink 16"
8.2 hold "Valve 0" 1.5
9.8 hold "Valve 1" 1.5
11.4 hold "Valve 2" 1.5
13.0 hold "Valve 3" 1.5
)",
                                           close.center().x, close.center().y, size.w * 8 / 10, size.h / 2,
                                           size.w * 2 / 10, size.h / 2);
    app_test::GameRun run(fmt::format("tiltandsip-layout-rainbow-{}x{}", size.w, size.h), script,
                          R"({"Time_Inter": "1000"})");
    run.SetScreenSize(size.w, size.h);
    // No native ad takes a tile's place: drink 16 is on the second page.
    run.AddServices({{"mobileads", {{"native", {{"fill_rate", 0}}}}}});
    ASSERT_TRUE(run.Start());
    run.RunUntil(17.5);
    auto* gm = game::GameManager::Instant();
    auto* cups = game::CupManager::Instant();
    ASSERT_TRUE(gm && gm->_currentData) << "a drink is being made";
    ASSERT_EQ(gm->_currentData->ID, 16) << "Rainbow Shake was opened";
    ASSERT_NE(cups->CurrentCup(), nullptr);
    auto* liquid = run.shell().engine().GetSystem<engine::LiquidWorld>();
    ASSERT_TRUE(liquid && liquid->ActiveCount() > 200) << "its four valves poured";
    auto* camera = engine::Camera::Get();
    ASSERT_NE(camera, nullptr);
    ASSERT_FALSE(run.Capture(fmt::format("rainbow-{}x{}.png", size.w, size.h)).empty());
    LayoutAudit audit(run.shell().engine(), fmt::format("Rainbow Shake at {}x{}", size.w, size.h), glm::vec2(size.w, size.h));
    audit.Dither("the drink in " + cups->CurrentCup()->name, run.shell().renderer().ReadPixels(),
                 BodyOnScreen(*cups->CurrentCup(), *camera, size));
    std::string all;
    for (const auto& f : audit.Findings()) all += "\n  " + f;
    EXPECT_TRUE(audit.Findings().empty()) << all;
}

// Test names may hold letters, digits and underscores, which "540x960" satisfies.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, LayoutAuditTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.w, info.param.h); });

// Each ad the test network shows, at each size: its texts fit their boxes, inside the screen, at a
// size that can be read.
TEST(LayoutAuditAdsTest, EveryAdOverlaysTextFitsItsBox) {
    engine::AppShellOptions options;
    options.headless = true;
    options.virtualClock = true;
    // A data folder of its own, removed at the end of the test.
    options.dataDir = (std::filesystem::temp_directory_path() / "tiltandsip-layout-ads").string();
    engine::AppShell shell(options);
    ASSERT_TRUE(shell.Init());
    engine::TextRasterizer& text = shell.renderer().Text();
    using Kind = sdk::AdSurface::Kind;
    std::vector<sdk::AdSurface> ads;
    // Six kinds with the flag off and on make twelve ads, and with three sizes 36 layouts.
    for (Kind k : {Kind::Interstitial, Kind::Rewarded, Kind::AppOpen, Kind::Banner, Kind::MRec, Kind::BannerView})
        for (bool flag : {false, true}) {
            sdk::AdSurface a;
            a.kind = k;
            a.network = "Google AdMob Bidding (mediation)";
            a.adUnit = "ca-app-pub-3940256099942544/1033173712";
            a.closable = flag;
            a.secondsLeft = 15;
            // Set for BannerView alone, so its second variant is the expanded one. For the other
            // kinds the flag changes just whether the ad can be closed.
            a.collapsible = flag && k == Kind::BannerView;
            a.expanded = a.collapsible;
            ads.push_back(a);
        }
    std::vector<std::string> findings;
    for (const Size s : kSizes)
        for (const auto& a : ads)
            for (const auto& c : sdk::AdOverlay::Captions(a, s.w, s.h, &text)) {
                // Quotes the caption's first line to keep a finding on one line. Without a
                // newline, find returns npos and the whole text is kept.
                const std::string where = fmt::format("ad kind {} at {}x{}: \"{}\"", static_cast<int>(a.kind), s.w,
                                                      s.h, c.text.substr(0, c.text.find('\n')));
                engine::TextRequest t;
                t.text = c.text;
                t.fontSize = c.fontSize;
                // Cut down to whole pixels and never below 1: a box 120.7 wide wraps at 120.
                t.wrapWidth = std::max(1, static_cast<int>(c.box.width));
                const glm::ivec2 m = text.Measure(t);
                // One pixel is allowed for rounding: in a box 120.7 wide a text of 121 passes and
                // one of 122 does not.
                if (m.x > c.box.width + 1 || m.y > c.box.height + 1)
                    findings.push_back(
                        fmt::format("{} needs {}x{} in {}", where, m.x, m.y, LayoutAudit::Describe(c.box)));
                if (c.box.x < 0 || c.box.y < 0 || c.box.xMax() > s.w || c.box.yMax() > s.h)
                    findings.push_back(where + " off the screen: " + LayoutAudit::Describe(c.box));
                // The limit is in pixels and the same at all three sizes; exactly 10 passes.
                if (c.fontSize < 10)
                    findings.push_back(fmt::format("{} set at {} px, too small to read", where, c.fontSize));
            }
    std::string all;
    for (const auto& f : findings) all += "\n  " + f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " ad findings:" << all;
    std::filesystem::remove_all(options.dataDir);
}

} // namespace
