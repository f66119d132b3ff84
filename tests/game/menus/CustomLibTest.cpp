// The start of the game scene: which conditions end the loading screen on a first and a later
// launch, what happens when it ends (app-open ad, banner, menu built then hidden), the language
// notice, and the click sound of presses on the user interface.
#include "game/menus/MenuMediator.h"
#include "game/support/PlayFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/Observer.h"
#include "framework/localisation/LanguageManager.h"
#include "game/menus/CustomLib.h"
#include "game/menus/DrinkMenuBuilder.h"
#include "game/menus/MenuSelection.h"

#include <optional>

using testing_support::MenuMediator;
using testing_support::PlayFixture;

namespace {

// Launch() puts the scene together and notes the time, and a callback on the loading manager
// records when loading ended and whether the menu was up at that moment. RunUntilLoaded() then
// steps frames until that callback has fired, and the tests compare the time with the early end or
// the five-second limit and count the calls that reached the mediator. Launch settings have to be
// passed in, since the first frame already runs inside Launch(). The click sound test builds its
// own smaller scene without a loading screen.
class CustomLibTest : public PlayFixture {
protected:
    /// The play screen with the drink menu, the event bus, the loading screen, CustomLib and the
    /// language manager, on a first launch or a later one (a language stored before).
    void Launch(bool languageChosenBefore, bool openLoaded = true, bool interLoaded = true) {
        // The stored key is what makes this a later launch, so it has to be there before the scene
        // starts.
        if (languageChosenBefore) engine::PlayerPrefs::SetInt("LAN", 0);
        Start();
        // The fixture's own ad object makes way for the MenuMediator, and the pointer is cleared
        // so that it does not dangle.
        engine::Destroy(&ads->gameObject());
        ads = nullptr;
        mediator = h.Create("MenuMediator")->AddComponent<MenuMediator>();
        mediator->openLoaded = openLoaded;
        // Both flags are set before the first frame, as loading begins to look for ads there.
        mediator->interLoaded = interLoaded;
        built = game::DrinkMenuBuilder::Build(play);
        h.Create("Observer")->AddComponent<ZOLT::Observer>();
        auto* loadingObject = h.Create("LoadingManager");
        loading = loadingObject->AddComponent<ZOLT::LoadingManager>();
        auto* bar = h.Create("Bar", &loadingObject->transform())->AddComponent<engine::Slider>();
        bar->SetMaxValue(100);
        loading->_loading = bar;
        custom = h.Create("CustomLib")->AddComponent<game::CustomLib>();
        h.Create("LanguageManager")->AddComponent<ZOLT::LanguageManager>();
        // Taken before the first frame, so the measured time includes it.
        launchedAt = h.clock.Seconds();
        h.Frame();   // first frames: loading starts, the language is notified
        // The menu's state is recorded inside the callback because the menu is hidden again 0.1 s
        // later, when a check in the test body could come too late.
        loading->AddOnDoneLoadingAsync([this](const std::vector<bool>&) {
            doneAfter = h.clock.Seconds() - launchedAt;
            menuBuiltAtDone = !built.menu->_drinkHotID.empty() && built.menu->gameObject().ActiveSelf();
        });
    }
    /// Runs until loading has ended (at most 6 seconds).
    void RunUntilLoaded() {
        // At most 300 frames of 0.02 s, which leaves a second beyond the five-second limit. If
        // loading never ends, doneAfter stays empty and the test's ASSERT reports it.
        for (int i = 0; i < 300 && !doneAfter; ++i) h.Frame();
    }

    MenuMediator* mediator = nullptr;
    game::DrinkMenuBuilder::Built built;
    ZOLT::LoadingManager* loading = nullptr;
    game::CustomLib* custom = nullptr;
    double launchedAt = 0;
    // Empty until loading has ended, which keeps "not yet" apart from a time of zero.
    std::optional<double> doneAfter;
    bool menuBuiltAtDone = false;
};

struct FirstLaunch {
    const char* name;
    bool showNatives, openLoaded, interLoaded;
    // True expects the end in under 3 s, false expects it at the limit of 5 s.
    bool endsEarly;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FirstLaunch. Failures then print the case name instead of raw bytes.
void PrintTo(const FirstLaunch& c, std::ostream* os) { *os << c.name; }

class CustomLibFirstLaunchTest : public CustomLibTest, public testing::WithParamInterface<FirstLaunch> {};

TEST_P(CustomLibFirstLaunchTest, LoadingWaitsForNativeAdsZeroAndOneTheAppOpenAdAndAnInterstitialOrFiveSeconds) {
    const FirstLaunch c = GetParam();
    Launch(false, c.openLoaded, c.interLoaded);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]===> Observer Lan rêcive! <===="), 1);
    // The outer list holds the load calls, the inner one the slots asked for. A first launch makes
    // one call for four slots, a later launch one call for slots 3 and 2.
    ASSERT_EQ(mediator->nativeLoads, (std::vector<std::vector<int>>{{0, 1, 2, 3}}));
    EXPECT_EQ(mediator->Count("native_show_0"), 1);
    EXPECT_EQ(mediator->Count("native_show_1"), 1);
    // The natives are delivered while loading is already waiting, so the conditions are met by
    // their arrival and not at the start.
    h.RunSeconds(0.5);
    if (c.showNatives) {
        mediator->DeliverNative(0);
        mediator->DeliverNative(1);
    }
    RunUntilLoaded();
    ASSERT_TRUE(doneAfter.has_value());
    if (c.endsEarly) EXPECT_LT(*doneAfter, 3.0);
    else EXPECT_NEAR(*doneAfter, 5.0, 0.1);
}

// AllReady is the base case, and each other case takes away one condition, which alone must hold
// loading until the limit. The lambda puts the case name into the test name, so names may contain
// only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, CustomLibFirstLaunchTest,
                         testing::Values(FirstLaunch{"AllReady", true, true, true, true},
                                         FirstLaunch{"NativesNeverShown", false, true, true, false},
                                         FirstLaunch{"NoAppOpenAd", true, false, true, false},
                                         FirstLaunch{"NoInterstitial", true, true, false, false}),
                         [](const testing::TestParamInfo<FirstLaunch>& info) { return std::string(info.param.name); });

TEST_F(CustomLibTest, ALaterLaunchMeetsTheLanguageConditionsAtOnce) {
    Launch(true);
    EXPECT_EQ(mediator->nativeLoads, (std::vector<std::vector<int>>{{3, 2}}));
    EXPECT_EQ(mediator->Count("native_show_0") + mediator->Count("native_show_1"), 0);
    RunUntilLoaded();
    ASSERT_TRUE(doneAfter.has_value());
    EXPECT_LT(*doneAfter, 3.0);
}

TEST_F(CustomLibTest, ALaterLaunchWithoutAnInterstitialEndsAfterFiveSeconds) {
    // The app-open ad is loaded and only the interstitial is missing, so the wait can only come
    // from the interstitial.
    Launch(true, true, false);
    RunUntilLoaded();
    ASSERT_TRUE(doneAfter.has_value());
    EXPECT_NEAR(*doneAfter, 5.0, 0.1);
}

TEST_F(CustomLibTest, TheEndOfLoadingOffersTheAppOpenAdBuildsTheMenuAndHidesItAgain) {
    Launch(true);
    EXPECT_EQ(mediator->Count("open_0"), 0);
    RunUntilLoaded();
    ASSERT_TRUE(doneAfter.has_value());
    EXPECT_EQ(mediator->Count("open_0"), 1);
    EXPECT_EQ(mediator->Count("banner_init"), 1) << "the app-open callback initialises the banner";
    EXPECT_TRUE(menuBuiltAtDone) << "the menu is built when loading ends";
    EXPECT_TRUE(built.menu->IsDrinkUnlocked(16));
    // The two runs enclose the 0.1 s delay: the menu is still up after 0.06 s and gone after 0.14
    // s.
    h.RunSeconds(0.06);
    EXPECT_TRUE(built.menu->gameObject().ActiveSelf());
    h.RunSeconds(0.08);
    EXPECT_FALSE(built.menu->gameObject().ActiveSelf()) << "hidden 0.1 s after the end";
    EXPECT_EQ(mediator->Count("native_hide_2"), 1);
    EXPECT_EQ(mediator->Count("native_hide_3"), 1);
}

TEST_F(CustomLibTest, ALanguageNoticeWithoutABoolIsLoggedAndLoadsNothing) {
    Launch(true);
    // The launch itself has loaded natives for the stored language. Clearing the record makes the
    // later checks see only what the notices below cause.
    mediator->nativeLoads.clear();
    ZOLT::Observer::Instant()->Notify("LAN_1ST", 7);
    EXPECT_EQ(h.log.Count("LAN_1ST came without a bool", engine::LogLevel::Error), 1);
    EXPECT_TRUE(mediator->nativeLoads.empty());
    // A destroyed CustomLib hears no more notices.
    engine::Destroy(&custom->gameObject());
    // The frame lets the destruction finish. The next notice carries a proper bool, so an empty
    // record can only mean that nobody was listening.
    h.Frame();
    ZOLT::Observer::Instant()->Notify("LAN_1ST", true);
    EXPECT_TRUE(mediator->nativeLoads.empty());
}

TEST_F(CustomLibTest, APressPlaysTheClickSoundOnlyOverTheUserInterface) {
    Start();
    built = game::DrinkMenuBuilder::Build(play);
    custom = h.Create("CustomLib")->AddComponent<game::CustomLib>();
    h.Frame();
    auto* sounds = h.engine.GetSystem<engine::AudioSystem>();
    ASSERT_NE(sounds, nullptr);
    const glm::vec2 middle{270, 480};

    // Menu and home screen hidden: nothing of the interface lies in the middle of the screen.
    built.menu->gameObject().SetActive(false);
    // A frame after each SetActive() lets the change take effect before the press is tested
    // against the interface.
    h.Frame();
    input.Press(middle);
    h.Frame();
    EXPECT_FALSE(custom->IsPointerOverUIObject());
    input.Release(middle);
    h.RunFrames(3);
    EXPECT_EQ(sounds->PlayCount("btn_click"), 0);

    // Over the menu: one click, on the press, however long the press lasts.
    built.menu->gameObject().SetActive(true);
    h.Frame();
    input.Press(middle);
    h.Frame();
    EXPECT_TRUE(custom->IsPointerOverUIObject());
    EXPECT_EQ(sounds->PlayCount("btn_click"), 1);
    // Ten frames with the pointer held down must not add a click, and neither may the release.
    h.RunFrames(10);
    input.Release(middle);
    h.RunFrames(3);
    EXPECT_EQ(sounds->PlayCount("btn_click"), 1);
}

} // namespace
