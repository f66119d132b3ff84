// The small components of the game screen: the page grid, the scene's start (loading
// conditions, what follows loading, the click sound), the spinning shine, the no-ad notice, the
// blur and the developer capture.
#include "game/support/PlayFixture.h"
#include "game/menus/NativeAdMediator.h"

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/Observer.h"
#include "framework/localisation/LanguageManager.h"
#include "game/menus/AdPopUpMoving.h"
#include "game/menus/BlurController.h"
#include "game/menus/CustomLib.h"
#include "game/scene/DrinkMenuBuilder.h"
#include "game/menus/FelexiableLayoutGroup.h"
#include "game/menus/MenuSelection.h"
#include "game/menus/RotateEffect.h"
#include "game/devtools/screenshot.h"
#include "game/play/GameManager.h"
#include "game/scene/UiBuild.h"

#include <glm/gtc/quaternion.hpp>

using game::FelexiableLayoutGroup;
using testing_support::NativeAdMediator;
using testing_support::PlayFixture;
using testing_support::SceneHarness;

namespace {

// --- the page grid ---

struct GridCase {
    const char* what;
    FelexiableLayoutGroup::FitType fit;
    int children;
    int inactive;     // how many of them (the last ones) are inactive
    int rows, columns;   // set before the layout (fixed modes)
    int wantRows, wantColumns;
};

// Each case gets a fresh scene and a 900 by 600 page, lays it out once, then checks the chosen
// counts, the cell size and the place of every active cell against the same arithmetic written out
// here.
TEST(FelexiableLayoutGroupTest, ChoosesRowsAndColumnsAndPlacesTheActiveChildrenRowByRow) {
    using F = FelexiableLayoutGroup::FitType;
    // Uniform takes the square root rounded up for both sides: 10 children give 3.16, so 4 by 4,
    // although three rows would hold them. The fixed modes divide and round up: 5 children in 3
    // columns need 2 rows, 7 in 2 rows need 4 columns. The width case presets 7 columns to show
    // that this mode overwrites them.
    const GridCase cases[] = {
        {"9 uniform", F::Uniform, 9, 0, 0, 0, 3, 3},
        {"10 uniform", F::Uniform, 10, 0, 0, 0, 4, 4},
        {"inactive children count, 9 + 1", F::Uniform, 10, 1, 0, 0, 4, 4},
        {"5 in three fixed columns", F::FixedColum, 5, 0, 0, 3, 2, 3},
        {"7 in two fixed rows", F::FixedRow, 7, 0, 2, 0, 2, 4},
        {"width mode: square columns, the rows derived from them", F::Width, 5, 0, 0, 7, 2, 3},
        {"a fixed count of 0 columns is taken as 1", F::FixedColum, 3, 0, 0, 0, 3, 1},
    };
    for (const auto& k : cases) {
        SceneHarness h;
        auto* canvasObject = h.Create("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        // The expected positions carry no scale factor, so the canvas must not scale itself to the
        // screen size.
        canvasObject->AddComponent<engine::Canvas>()->scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
        auto* page = h.Create("Page", &canvasObject->transform());
        auto* rect = page->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta({900, 600});
        auto* grid = page->AddComponent<FelexiableLayoutGroup>();
        grid->fitType = k.fit;
        grid->rows = k.rows;
        grid->columns = k.columns;
        grid->FitX = grid->FitY = true;
        grid->spacing = {10, 20};
        grid->padding.left = 30;
        grid->padding.top = 40;
        std::vector<engine::RectTransform*> cells;
        for (int i = 0; i < k.children; ++i) {
            auto* c = h.Create("Cell", &page->transform());
            cells.push_back(c->AddComponent<engine::RectTransform>());
            // Inactive children are the last ones, so the index of an active child is still its
            // slot in the grid.
            if (i >= k.children - k.inactive) c->SetActive(false);
        }
        h.Frame();
        engine::LayoutRebuilder::ForceRebuildLayout(*rect);
        // The layout writes its result into the same fields that held the input, so after the
        // rebuild they are compared with the wanted counts and not with the preset ones.
        EXPECT_EQ(grid->rows, k.wantRows) << k.what;
        EXPECT_EQ(grid->columns, k.wantColumns) << k.what;
        // The 20 is twice the horizontal spacing and the 30 the left padding; both come off the
        // width whatever the column count. Three columns give (900 - 20 - 30) / 3 = 283.33, one
        // column gives 850. Heights work alike: three rows give (600 - 40 - 40) / 3 = 173.33.
        const float cw = 900.0f / k.wantColumns - 20.0f / k.wantColumns - 30.0f / k.wantColumns;
        const float ch = 600.0f / k.wantRows - 40.0f / k.wantRows - 40.0f / k.wantRows;
        EXPECT_NEAR(grid->cellSize.x, cw, 1e-3) << k.what;
        EXPECT_NEAR(grid->cellSize.y, ch, 1e-3) << k.what;
        const auto box = rect->WorldRect();
        for (int i = 0; i < k.children - k.inactive; ++i) {
            const auto cell = cells[i]->WorldRect();
            // Slots fill from left to right, then downwards. In the 3 by 3 case cell 4 is column
            // 1, row 1, so it starts 283.33 + 10 + 30 = 323.33 from the left and 173.33 + 20 + 40
            // = 233.33 from the top. World y grows upwards, hence the difference of the two yMax
            // values below.
            const int col = i % k.wantColumns, row = i / k.wantColumns;
            EXPECT_NEAR(cell.x - box.x, cw * col + 10.0f * col + 30, 0.01) << k.what << " cell " << i;
            EXPECT_NEAR(box.yMax() - cell.yMax(), ch * row + 20.0f * row + 40, 0.01) << k.what << " cell " << i;
            EXPECT_NEAR(cell.width, cw, 0.01) << k.what;
        }
        // Correcting the count of 0 must also leave a line in the log; the wanted 3 by 1 grid
        // alone would not show that.
        if (k.columns == 0 && k.fit == F::FixedColum) {
            EXPECT_TRUE(h.log.Contains("columns 0 is below 1")) << k.what;
        }
    }
}

TEST(FelexiableLayoutGroupTest, FixedModesKeepTheCellSidesThatAreNotFitted) {
    SceneHarness h;
    auto* page = h.Create("Page");
    auto* rect = page->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({900, 600});
    auto* grid = page->AddComponent<FelexiableLayoutGroup>();
    grid->fitType = FelexiableLayoutGroup::FitType::FixedColum;
    grid->columns = 3;
    grid->FitX = true;
    // Both starting values differ from what fitting would give: the width must become 900 / 3 =
    // 300, as spacing and padding are left at their defaults, while the height of 77 must survive
    // because FitY is off.
    grid->cellSize = {1, 77};
    for (int i = 0; i < 4; ++i) h.Create("Cell", &page->transform())->AddComponent<engine::RectTransform>();
    h.Frame();
    engine::LayoutRebuilder::ForceRebuildLayout(*rect);
    EXPECT_FLOAT_EQ(grid->cellSize.x, 300);
    EXPECT_FLOAT_EQ(grid->cellSize.y, 77);
    EXPECT_FALSE(grid->FitY);
}

// --- the scene's start ---

class CustomLibTest : public PlayFixture {
protected:
    /// The play screen with the framework's start pieces: the bus, the loading screen, the
    /// scene's start, the drink menu and (added last, as its first frame notifies) the languages.
    void Build(bool chosenBefore) {
        // The stored "LAN" value is what makes a later launch here: with it native ads 3 and 2 are
        // requested, without it 0 to 3.
        if (chosenBefore) engine::PlayerPrefs::SetInt("LAN", 0);
        Start();
        // Replace also redirects the fixture's own pointer, so `ads` and `mediator` name the same
        // object afterwards. It comes after Start and before the loading pieces, so that these
        // find the replacement.
        mediator = NativeAdMediator::Replace(h.scene(), ads);
        mediator->openLoaded = openLoaded;
        mediator->interLoaded = interLoaded;
        auto& scene = h.scene();
        scene.CreateGameObject("Observer")->AddComponent<ZOLT::Observer>();
        auto* bar = scene.CreateGameObject("LoadingBar");
        bar->AddComponent<engine::RectTransform>();
        auto* slider = bar->AddComponent<engine::Slider>();
        slider->SetMaxValue(100);
        loading = scene.CreateGameObject("LoadingManager")->AddComponent<ZOLT::LoadingManager>();
        loading->_loading = slider;
        loading->_loadingPopUp = bar;
        lib = scene.CreateGameObject("CustomLib")->AddComponent<game::CustomLib>();
        menu = game::DrinkMenuBuilder::Build(*play.canvas, play.levels).menu;
        scene.CreateGameObject("LanguageManager")->AddComponent<ZOLT::LanguageManager>();
        // The game controller registers for the end of loading on its first frame; it ran before
        // the loading screen existed, so it registers again here.
        engine::Ref<game::GameManager> gmRef(gm);
        // The callback may run many frames later, so it tests the reference before using the game
        // manager. The list of condition results is not needed.
        loading->AddOnDoneLoadingAsync([gmRef](const std::vector<bool>&) {
            if (gmRef) gmRef->isLoadingDone = true;
        });
    }
    /// Seconds until loading is done (the app-open ad offered), at most `limit`.
    double RunUntilLoaded(double limit) {
        // The clock starts at this call, so a caller that has already run some frames must add
        // that time itself. Reaching `limit` is not reported separately: the tests pass 8, and
        // their upper bounds of 4 or 5.5 seconds then fail.
        const double start = engine::Time::RealtimeSinceStartup();
        while (mediator->Count("open") == 0 && engine::Time::RealtimeSinceStartup() - start < limit) h.Frame();
        return engine::Time::RealtimeSinceStartup() - start;
    }

    // Build copies these into the mediator, so a test has to change them before calling it; later
    // changes have no effect.
    bool openLoaded = true, interLoaded = true;
    NativeAdMediator* mediator = nullptr;
    ZOLT::LoadingManager* loading = nullptr;
    game::CustomLib* lib = nullptr;
    game::MenuSelection* menu = nullptr;
};

TEST_F(CustomLibTest, ALaterLaunchEndsLoadingOnceTheAppOpenAdAndAnInterstitialAreLoaded) {
    Build(true);
    const double t = RunUntilLoaded(8);
    EXPECT_LT(t, 4.0) << "conditions 1 and 2 are met at once, 0 and 3 by the loaded ads";
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Observer Lan rêcive! <===="));
    ASSERT_EQ(mediator->nativeLoads.size(), 1u);
    EXPECT_EQ(mediator->nativeLoads[0], (std::vector<int>{3, 2}));
    EXPECT_EQ(mediator->nativeShows.size(), 0u);
    // After loading: the banner follows the app-open ad, the menu is built, then hidden.
    EXPECT_EQ(mediator->Count("banner_init"), 1);
    EXPECT_TRUE(menu->IsDrinkUnlocked(16));
    // The menu is still active when the app-open ad is offered and goes inactive within the next
    // 0.12 seconds, so both sides of that short delay are checked.
    EXPECT_TRUE(menu->gameObject().ActiveSelf());
    Run(0.12);
    EXPECT_FALSE(menu->gameObject().ActiveSelf());
    EXPECT_TRUE(gm->isLoadingDone);
}

TEST_F(CustomLibTest, AFirstLaunchWaitsForNativeAdsZeroAndOneOrTheFiveSeconds) {
    Build(false);
    h.Frame();
    ASSERT_EQ(mediator->nativeLoads.size(), 1u);
    EXPECT_EQ(mediator->nativeLoads[0], (std::vector<int>{0, 1, 2, 3}));
    // The mediator keeps the two callbacks unanswered, which lets the tests decide when, or
    // whether, a native ad counts as shown.
    EXPECT_EQ(mediator->NativeShows(0), 1);
    EXPECT_EQ(mediator->NativeShows(1), 1);
    // Both ads loaded, but native ad 1 never shows: loading runs its five seconds.
    Run(2.5);
    mediator->AnswerNative(0, nullptr);
    // RunUntilLoaded measures from its own start, so the 2.5 seconds already run are added to
    // compare the total with the five-second limit.
    const double t = 2.5 + RunUntilLoaded(8);
    EXPECT_GT(t, 4.8);
    EXPECT_LT(t, 5.5);
}

TEST_F(CustomLibTest, AFirstLaunchEndsEarlyOnceBothNativeAdsAreShown) {
    Build(false);
    Run(1.0);
    // A null panel is enough as an answer: loading waits for the callback and not for a panel
    // object.
    mediator->AnswerNative(0, nullptr);
    mediator->AnswerNative(1, nullptr);
    EXPECT_LT(1.0 + RunUntilLoaded(8), 4.0);
}

TEST_F(CustomLibTest, ALaterLaunchWithoutAnAppOpenAdRunsTheFiveSeconds) {
    // The interstitial stays loaded, so this one unmet condition is enough to hold loading until
    // the time limit.
    openLoaded = false;
    Build(true);
    const double t = RunUntilLoaded(8);
    EXPECT_GT(t, 4.8);
    EXPECT_LT(t, 5.5);
}

TEST_F(CustomLibTest, APressPlaysTheClickOnlyOverTheUserInterface) {
    Build(true);
    RunUntilLoaded(8);
    Run(0.2);   // the menu is hidden: the play screen has no UI element in the middle
    auto* button = game::UiBuild::ButtonOf(&play.canvas->gameObject(), "Probe", "", {0.5f, 0.5f}, {0, 600}, {200, 100}, "");
    h.Frame();
    auto* audio = h.engine.GetSystem<engine::AudioSystem>();
    // Sounds from start-up and loading are dropped, so that the counts below cover the presses
    // made here.
    audio->ClearPlayed();
    const glm::vec2 empty(270, 300);
    EXPECT_FALSE(lib->IsPointerOverUIObject());
    input.Press(empty);
    h.Frame();
    input.Release(empty);
    h.Frame();
    EXPECT_EQ(audio->PlayCount("btn_click"), 0);
    // The centre is read after a frame has run with the new button, and serves directly as the
    // pointer position.
    const glm::vec2 over(button->GetComponent<engine::RectTransform>()->WorldRect().center());
    input.Press(over);
    h.Frame();
    EXPECT_TRUE(lib->IsPointerOverUIObject());
    Run(0.2);   // held: no second click
    input.Release(over);
    h.Frame();
    EXPECT_EQ(audio->PlayCount("btn_click"), 1);
}

TEST_F(CustomLibTest, ALanguageNoticeWithoutATrueOrFalseIsLoggedAndIgnored) {
    Build(true);
    h.Frame();
    // Building and the first frame have already requested native ads; without clearing them the
    // empty list below could not show that the notice was ignored.
    mediator->nativeLoads.clear();
    ZOLT::Observer::Instant()->Notify("LAN_1ST", std::string("yes"));
    EXPECT_TRUE(h.log.Contains("no true/false value"));
    EXPECT_TRUE(mediator->nativeLoads.empty());
}

// --- the spinning shine, the notice, the blur, the capture ---

TEST(RotateEffectTest, ANegativeSpeedTurnsClockwiseAndKeepsTheAngleWithinAFullTurn) {
    // The frame step is 0.05 seconds, so a speed of 50 degrees a second turns the shine 2.5
    // degrees a frame.
    SceneHarness h(0.05);
    auto* g = h.Create("Shine");
    // An arbitrary starting angle: had it been kept, the first frame would give 120.5 instead of
    // the 357.5 expected below.
    g->transform().SetEulerAngles({0, 0, 123});
    auto* spin = g->AddComponent<game::RotateEffect>();
    spin->SpeedRotZ(-50);
    h.Frame();
    EXPECT_LT(spin->Rota(), 360.0f);
    EXPECT_NEAR(spin->Rota(), 360.0f - 2.5f, 1e-3) << "reset when enabled, then one frame clockwise";
    for (int i = 0; i < 200; ++i) {   // 10 s: more than a full turn
        h.Frame();
        ASSERT_GE(spin->Rota(), 0.0f);
        ASSERT_LT(spin->Rota(), 360.0f);
    }
    // 201 frames turn 502.5 degrees. Counting down from two full turns keeps the argument of fmod
    // positive: 720 - 502.5 = 217.5.
    EXPECT_NEAR(spin->Rota(), std::fmod(360.0f * 2 - 201 * 2.5f, 360.0f), 1e-2);
    g->SetActive(false);
    g->SetActive(true);
    EXPECT_EQ(spin->Rota(), 0.0f);
    spin->SpeedRotZ(-50);
    h.Frame();
    // Clockwise: the x axis turns below the horizontal.
    EXPECT_LT((g->transform().Rotation() * glm::vec3(1, 0, 0)).y, 0.0f);
}

TEST(AdPopUpMovingTest, TheNoticeRisesFadesAndHidesItselfEachTimeItIsShown) {
    SceneHarness h(0.05);
    auto* canvas = h.Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    auto* notice = h.Create("Notice", &canvas->transform());
    notice->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 80});
    notice->AddComponent<engine::Image>();
    auto* label = h.Create("Text", &notice->transform());
    label->AddComponent<engine::RectTransform>();
    auto* text = label->AddComponent<engine::Text>();
    auto* moving = notice->AddComponent<game::AdPopUpMoving>();
    notice->SetActive(false);
    h.Frame();
    for (int showing = 0; showing < 2; ++showing) {
        notice->SetActive(true);
        // The start height is read again on each showing, so the rise is measured from wherever
        // the notice appears.
        const float y0 = notice->transform().Position().y;
        // No frame has run since activation, so the full opacity must be restored by the
        // activation itself. This matters on the second pass, after the first has faded the text.
        EXPECT_EQ(text->color.a, 1.0f);
        h.RunSeconds(1.5);
        EXPECT_TRUE(notice->ActiveSelf());
        EXPECT_GT(notice->transform().Position().y, y0);
        // Half of the three seconds leaves 1 - 1.5 / 3 = 0.5. A frame fades about 0.017, so the
        // tolerance allows for roughly three frames.
        EXPECT_NEAR(text->color.a, 0.5f, 0.06f);
        h.RunSeconds(1.5);
        EXPECT_FALSE(notice->ActiveSelf()) << "gone after about three seconds, showing " << showing;
    }
    EXPECT_FLOAT_EQ(moving->_speedFade, 1.0f / 3);
    // Screen pixels: the top centre of the 540 x 960 screen.
    EXPECT_EQ(moving->_top, glm::vec2(270, 960));
}

TEST(BlurControllerTest, TheBlurSoftensAnEdgeAndLeavesFlatAreasAlone) {
    SceneHarness h;
    auto* blur = h.Create("Camera")->AddComponent<game::BlurController>();
    engine::PixelBuffer picture(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* p = picture.At(x, y);
            // Black up to column 31 and white from column 32 put one vertical edge in the middle.
            p[0] = p[1] = p[2] = x < 32 ? 0 : 255;
            p[3] = 255;
        }
    blur->Blur(picture);
    // Columns 2 and 61 lie about 30 pixels from the edge but close to the picture's borders, so
    // they also show that no foreign colour is mixed in from outside.
    EXPECT_EQ(picture.At(2, 16)[0], 0);
    EXPECT_EQ(picture.At(61, 16)[0], 255);
    const int a = picture.At(30, 16)[0], b = picture.At(33, 16)[0];
    EXPECT_GT(a, 10) << "dark side next to the edge picks up light";
    EXPECT_LT(b, 245);
    EXPECT_LT(a, b);
    EXPECT_EQ(picture.At(30, 16)[3], 255);
    // Checked first, because two null materials would also pass as shared in the next comparison.
    ASSERT_NE(blur->material(), nullptr);
    EXPECT_EQ(blur->material(), h.Create("Other")->AddComponent<game::BlurController>()->material()) << "shared";
}

TEST(BlurControllerTest, AnUnknownShaderSwitchesTheBlurOffWithAnErrorLine) {
    SceneHarness h;
    auto* g = h.Create("Camera");
    // The object stays inactive until the shader name is set, so that enabling the component
    // already meets the unknown name.
    g->SetActive(false);
    auto* blur = g->AddComponent<game::BlurController>();
    blur->blurShader = "NoSuchShader";
    g->SetActive(true);
    h.Frame();
    EXPECT_TRUE(h.log.Contains("shader \"NoSuchShader\" is not supported"));
    EXPECT_FALSE(blur->Enabled());
    EXPECT_EQ(blur->material(), nullptr);
    engine::PixelBuffer tiny(2, 2);
    // The call is made directly on a component that is switched off and has no material, so it
    // must cope with both.
    blur->Blur(tiny);   // smaller than four pixels a side: still a picture of one pixel
    EXPECT_FALSE(tiny.Empty());
}

TEST(ScreenshotTest, ASetFlagCapturesOnceAndClearsItself) {
    SceneHarness h;
    auto* shot = h.Create("Shot")->AddComponent<game::screenshot>();
    EXPECT_EQ(game::screenshot::ShotName(12.5), "shot_12.5.png");
    h.Frame();
    EXPECT_EQ(h.log.Count("shot_"), 0);
    shot->TakeAShot = true;
    h.Frame();
    EXPECT_FALSE(shot->TakeAShot);
    // A second frame after the capture shows that the cleared flag does not trigger another: the
    // count stays at 1.
    h.Frame();
    EXPECT_EQ(h.log.Count("shot_"), 1) << "without a render system the capture is only logged";
}

} // namespace
