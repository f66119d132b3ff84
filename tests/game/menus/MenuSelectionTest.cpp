// The drink menu on the play screen: pages, dots and native-ad places, swipe paging, unlocking a
// drink through a rewarded video, and starting a drink from its tile.
#include "game/menus/MenuMediator.h"
#include "game/support/PlayFixture.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UILocator.h"
#include "framework/ads/AdNativeObject.h"
#include "game/menus/DrinkMenuBuilder.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"

#include <algorithm>
#include <cmath>
#include <set>

using testing_support::MenuMediator;
using testing_support::PlayFixture;

namespace {

class MenuSelectionTest : public PlayFixture {
protected:
    /// The play screen with the menu built from the first `drinks` drinks and native ads
    /// `natives` loaded, then the menu's Init as loading's end does it.
    void StartMenu(size_t drinks = 30, std::set<int> natives = {1, 2}) {
        Start();
        // The menu needs native ads that load and show on the test's word.
        engine::Destroy(&ads->gameObject());
        ads = nullptr;
        mediator = h.Create("MenuMediator")->AddComponent<MenuMediator>();
        mediator->nativeLoaded = std::move(natives);
        play.levels.resize(std::min(drinks, play.levels.size()));
        built = game::DrinkMenuBuilder::Build(play);
        menu = built.menu;
        h.Frame();
        menu->Init();
        h.Frame();
    }

    engine::Transform& Pages() const { return menu->_horizonManager->transform(); }
    engine::Transform& Dots() const { return menu->_pagingManager->transform(); }
    engine::Button* Tile(size_t i) const { return menu->_itemList.at(i).Get(); }
    engine::GameObject* TileChild(size_t i, int child) const { return &Tile(i)->transform().GetChild(child)->gameObject(); }
    float ScrollPosition() const { return menu->scrollRect->HorizontalNormalizedPosition(); }
    int Count(const std::string& call) const { return mediator->Count(call); }

    glm::vec2 At(const std::string& name) {
        auto p = engine::UILocator::ScreenPointOf(name);
        EXPECT_TRUE(p.has_value()) << name;
        return p.value_or(glm::vec2(-1.0f));
    }
    void Tap(glm::vec2 at) {
        input.Press(at);
        h.Frame();
        input.Release(at);
        h.Frame();
    }
    /// A quick swipe across the middle of the scroll view: pressed, released one frame later.
    void Flick(float fromX, float toX) {
        input.Press({fromX, 480});
        h.Frame();
        input.Release({toX, 480});
        h.Frame();
    }
    /// The index of the dot drawn as the current page (white, no mark), or -1.
    int CurrentDot() const {
        int found = -1;
        for (int p = 0; p < Dots().ChildCount(); ++p) {
            auto& dot = Dots().GetChild(p)->gameObject();
            const bool current = dot.GetComponent<engine::Image>()->color == glm::vec4(1.0f) &&
                                 !dot.transform().GetChild(0)->gameObject().ActiveSelf();
            if (current) {
                EXPECT_EQ(found, -1) << "two current dots";
                found = p;
            }
        }
        return found;
    }

    MenuMediator* mediator = nullptr;
    game::DrinkMenuBuilder::Built built;
    game::MenuSelection* menu = nullptr;
};

TEST_F(MenuSelectionTest, ThirtyDrinksAndTwoNativePlacesMakeThirtyTwoTilesOnFourPages) {
    StartMenu();
    ASSERT_EQ(menu->LevelDatas().size(), 32u);
    EXPECT_EQ(menu->LevelDatas()[4], nullptr);
    EXPECT_EQ(menu->LevelDatas()[13], nullptr);
    EXPECT_EQ(std::count(menu->LevelDatas().begin(), menu->LevelDatas().end(), nullptr), 2);
    ASSERT_EQ(menu->_itemList.size(), 32u);
    ASSERT_EQ(Pages().ChildCount(), 4);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Pages().GetChild(p)->ChildCount(), p < 3 ? 9 : 5) << p;
    EXPECT_EQ(menu->PageCount(), 4);
    EXPECT_EQ(Dots().ChildCount(), 4);
    EXPECT_EQ(CurrentDot(), 0);
    // Tiles are named after their drink; the catalogue moves on by one after each place.
    EXPECT_EQ(Tile(3)->gameObject().name, "Drink 3");
    EXPECT_EQ(Tile(4)->gameObject().name, "NativeAd");
    EXPECT_EQ(Tile(5)->gameObject().name, "Drink 4");
    EXPECT_EQ(Tile(14)->gameObject().name, "Drink 12");

    // A place is an empty tile that takes no presses, waiting for its panel.
    for (size_t i : {4u, 13u}) {
        EXPECT_FALSE(Tile(i)->interactable) << i;
        EXPECT_FALSE(Tile(i)->GetComponent<engine::Image>()->Enabled()) << i;
        for (int c = 0; c < 4; ++c) EXPECT_FALSE(TileChild(i, c)->ActiveSelf()) << i << " " << c;
    }
    // Each refresh before a panel has come asks for it (the build and Init refreshed).
    EXPECT_EQ(Count("native_show_2"), 2);
    EXPECT_EQ(Count("native_show_3"), 2);
    EXPECT_EQ(h.log.Count("vorn #1"), 4);
    EXPECT_EQ(h.log.Count("vorn #2"), 2);

    // The panels arrive and fill their tiles.
    auto* second = mediator->DeliverNative(2);
    EXPECT_TRUE(h.log.Contains("vorn #3"));
    mediator->DeliverNative(3);
    ASSERT_EQ(second->transform().Parent(), &Tile(4)->transform());
    auto* rect = second->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(0, 0));
    EXPECT_EQ(rect->Size(), Tile(4)->GetComponent<engine::RectTransform>()->Size());

    // Refreshing again neither makes a third place nor asks for the attached panels again.
    menu->updatePage();
    menu->updatePage();
    EXPECT_EQ(menu->LevelDatas().size(), 32u);
    EXPECT_EQ(menu->_itemList.size(), 32u);
    EXPECT_EQ(Count("native_show_2"), 2);
    EXPECT_EQ(Count("native_show_3"), 2);
    EXPECT_EQ(h.log.Count("vorn #1"), 4);

    // Hiding the menu hides its native ads (the mediator takes the panels back); showing it asks
    // for them again.
    menu->gameObject().SetActive(false);
    EXPECT_EQ(Count("native_hide_2"), 1);
    EXPECT_EQ(Count("native_hide_3"), 1);
    EXPECT_NE(second->transform().Parent(), &Tile(4)->transform());
    menu->gameObject().SetActive(true);
    EXPECT_EQ(Count("native_show_2"), 3);
    EXPECT_EQ(Count("native_show_3"), 3);
    EXPECT_EQ(menu->LevelDatas().size(), 32u);
}

TEST_F(MenuSelectionTest, NoNativeAdsLoadedMeansNoPlaces) {
    StartMenu(30, {});
    EXPECT_EQ(menu->LevelDatas().size(), 30u);
    EXPECT_EQ(std::count(menu->LevelDatas().begin(), menu->LevelDatas().end(), nullptr), 0);
    EXPECT_EQ(Pages().ChildCount(), 4);
    EXPECT_EQ(Count("native_show_2") + Count("native_show_3"), 0);
    // A native ad that loads later gets its place at the next refresh.
    mediator->nativeLoaded = {1};
    menu->updatePage();
    EXPECT_EQ(menu->LevelDatas()[4], nullptr);
    EXPECT_EQ(menu->LevelDatas().size(), 31u);
    EXPECT_EQ(Tile(5)->gameObject().name, "Drink 4");
}

TEST_F(MenuSelectionTest, QuickSwipesTurnOnePageAndStopAtTheEnds) {
    StartMenu();
    struct Step {
        float fromX, toX;
        int page;
    };
    // Left is towards the next page, right towards the previous one.
    const Step steps[] = {{90, 450, 0}, {450, 90, 1}, {450, 90, 2}, {450, 90, 3}, {450, 90, 3},
                          {90, 450, 2}, {90, 450, 1}, {90, 450, 0}, {90, 450, 0}};
    for (const Step& s : steps) {
        Flick(s.fromX, s.toX);
        EXPECT_EQ(menu->_currentPage, s.page) << s.fromX << " -> " << s.toX;
        EXPECT_FLOAT_EQ(menu->_targetHorizonPosition, static_cast<float>(s.page) / 3.0f);
        EXPECT_EQ(CurrentDot(), s.page);
        Run(1.0);   // the view eases to the page
        EXPECT_NEAR(ScrollPosition(), static_cast<float>(s.page) / 3.0f, 0.01f);
    }
    EXPECT_FALSE(mediator->Count("reward")) << "a swipe over tiles taps none";
}

TEST_F(MenuSelectionTest, ALongPressOrATapKeepsTheNearestPage) {
    StartMenu();
    // A long press dragged most of the way to page 1, released moving right: no turn back to
    // page 0 by direction, the nearest page wins.
    input.Press({450, 480});
    h.Frame();
    menu->scrollRect->SetHorizontalNormalizedPosition(0.45f);
    Run(0.5);
    input.Release({500, 480});
    h.Frame();
    EXPECT_EQ(menu->_currentPage, 1);
    EXPECT_FLOAT_EQ(menu->_targetHorizonPosition, 1.0f / 3.0f);

    // A tap without movement where no control is (the title) keeps the page nearest the view.
    menu->scrollRect->SetHorizontalNormalizedPosition(0.7f);
    Tap(At("MenuTitle"));
    EXPECT_EQ(menu->_currentPage, 2);
    EXPECT_FLOAT_EQ(menu->_targetHorizonPosition, 2.0f / 3.0f);
    Run(1.0);
    EXPECT_NEAR(ScrollPosition(), 2.0f / 3.0f, 0.01f);
}

TEST_F(MenuSelectionTest, TheTapThatShowsTheMenuTurnsNoPage) {
    StartMenu();
    Flick(450, 90);
    ASSERT_EQ(menu->_currentPage, 1);
    // Leave by the home control, come back with Play: each release belongs to a press the menu
    // did not see (or that moved far from the last one it saw).
    Tap(At("Home"));
    ASSERT_FALSE(menu->gameObject().ActiveSelf());
    Tap(At("Play"));
    ASSERT_TRUE(menu->gameObject().ActiveSelf());
    Run(0.5);
    EXPECT_EQ(menu->_currentPage, 1);
    EXPECT_FLOAT_EQ(menu->_targetHorizonPosition, 1.0f / 3.0f);
}

TEST_F(MenuSelectionTest, AnUnlockedTileStartsItsDrinkAndHidesTheMenu) {
    StartMenu();
    EXPECT_FALSE(TileChild(0, 3)->ActiveSelf()) << "drink 0 is unlocked from the start";
    Tap(At("Drink 0"));
    EXPECT_FALSE(menu->gameObject().ActiveSelf());
    ASSERT_NE(gm->_currentData, nullptr);
    EXPECT_EQ(gm->_currentData->ID, 0);
    EXPECT_TRUE(gm->CanvasGame()->ActiveSelf());
    EXPECT_EQ(mediator->Count("reward"), 0);
    EXPECT_EQ(mediator->Count("banner"), 1) << "the level asks for its banner";
    // The play screen's back control (shown while drinking) brings the menu back.
    play.backButton->gameObject().SetActive(true);
    ASSERT_TRUE(play.backButton->Press());
    EXPECT_TRUE(menu->gameObject().ActiveSelf());
}

TEST_F(MenuSelectionTest, AWatchedVideoUnlocksADrinkOnceAndStoresIt) {
    StartMenu();
    // Drinks 0, 1 and 16 are unlocked by the game itself and never stored; 16 is the hot one.
    for (int id : {0, 1, 16}) EXPECT_TRUE(menu->IsDrinkUnlocked(id)) << id;
    EXPECT_FALSE(menu->IsDrinkUnlocked(5));
    EXPECT_EQ(menu->_drinkHotID, std::vector<int>{16});
    ASSERT_EQ(Tile(18)->gameObject().name, "Drink 16");
    EXPECT_TRUE(TileChild(18, 2)->ActiveSelf()) << "drink 16 shows the hot badge";
    EXPECT_FALSE(TileChild(0, 2)->ActiveSelf());

    // Videos that are not watched to the end unlock nothing.
    for (auto state : {ZOLT::RewardVideoState::Closed, ZOLT::RewardVideoState::Interupt}) {
        mediator->rewardAnswer = state;
        Tap(At("Drink 5"));
        EXPECT_FALSE(menu->IsDrinkUnlocked(5));
        EXPECT_FALSE(built.newDrinkPopup->ActiveSelf());
    }
    EXPECT_EQ(mediator->Count("reward"), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK", "none"), "none");

    mediator->rewardAnswer = ZOLT::RewardVideoState::Watched;
    h.log.Clear();
    Tap(At("Drink 5"));
    EXPECT_TRUE(menu->IsDrinkUnlocked(5));
    EXPECT_TRUE(built.newDrinkPopup->ActiveSelf());
    EXPECT_EQ(menu->_newDrinkImage->sprite, play.Level(5)->PreviewImage);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5");
    EXPECT_FALSE(TileChild(6, 3)->ActiveSelf()) << "the tile of drink 5 lost its lock";
    EXPECT_FALSE(h.log.Contains("====>")) << "unlocking a drink writes no log line";
    EXPECT_TRUE(menu->gameObject().ActiveSelf()) << "unlocking starts nothing";

    // The popup closes with its own control; unlocking again shows nothing and stores nothing.
    Tap(At("PopupClose"));
    EXPECT_FALSE(built.newDrinkPopup->ActiveSelf());
    menu->UpdateDrinkUnlocked(5);
    EXPECT_FALSE(built.newDrinkPopup->ActiveSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5");
    menu->UpdateDrinkUnlocked(16);   // built in: not stored either
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5");
    menu->UpdateDrinkUnlocked(8);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5,8");

    // Now the tile starts the drink.
    built.newDrinkPopup->SetActive(false);
    Tap(At("Drink 5"));
    ASSERT_NE(gm->_currentData, nullptr);
    EXPECT_EQ(gm->_currentData->ID, 5);
}

TEST_F(MenuSelectionTest, StoredAndRemoteDrinksAreUnlockedAndARemoteIDWithSpacesToo) {
    engine::PlayerPrefs::SetString("DRINK", "3");
    remote["DRINK"] = " 7,9";
    StartMenu();
    Run(1.5);   // the remote value comes after a remote-configuration check
    EXPECT_EQ(menu->_drinkLockID, (std::vector<std::string>{"3", "16", "0", "1", " 7", "9"}));
    menu->updatePage();
    for (int id : {3, 7, 9}) {
        EXPECT_TRUE(menu->IsDrinkUnlocked(id)) << id;
        const size_t tile = static_cast<size_t>(id) + (id >= 4 ? 1 : 0);
        ASSERT_EQ(Tile(tile)->gameObject().name, "Drink " + std::to_string(id));
        EXPECT_FALSE(TileChild(tile, 3)->ActiveSelf()) << "drink " << id << " shows no lock";
    }
    // " 7" is drink 7: its tile starts the drink rather than selling a video.
    Tap(At("Drink 7"));
    EXPECT_EQ(mediator->Count("reward"), 0);
    ASSERT_NE(gm->_currentData, nullptr);
    EXPECT_EQ(gm->_currentData->ID, 7);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "3") << "remote entries are never stored";
}

TEST_F(MenuSelectionTest, OnePageScrollsNowhereAndBadSettingsAreLogged) {
    StartMenu(5, {1, 2});
    // Too few drinks for the native places: a warning, no places, one page.
    EXPECT_GT(h.log.Count("need at least 14", engine::LogLevel::Warning), 0);
    EXPECT_EQ(menu->LevelDatas().size(), 6u) << "the place at 4 still fits";
    EXPECT_EQ(menu->PageCount(), 1);
    Flick(450, 90);
    EXPECT_EQ(menu->_currentPage, 0);
    EXPECT_EQ(menu->_targetHorizonPosition, 0.0f) << "one page: the target is the start, not 0 / 0";
    Run(0.5);
    EXPECT_FALSE(std::isnan(ScrollPosition()));

    // An ID that is not in the menu is refused.
    menu->UpdateDrinkUnlocked(99);
    EXPECT_GT(h.log.Count("drink 99 is not in the menu", engine::LogLevel::Error), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK", "none"), "none");
    EXPECT_FALSE(built.newDrinkPopup->ActiveSelf());

    // No tiles per page: taken as one.
    menu->_maxNumberGrid = 0;
    menu->_levelDatas.push_back(play.levels.at(0));
    menu->updatePage();
    EXPECT_GT(h.log.Count("_maxNumberGrid must be at least 1", engine::LogLevel::Error), 0);
    EXPECT_EQ(menu->_maxNumberGrid, 1);
    EXPECT_EQ(Pages().ChildCount(), 2) << "the seventh tile went on a page of its own";

    // Without a tile template the menu stays as it is.
    menu->_itemTemplate = nullptr;
    menu->_levelDatas.push_back(play.levels.at(1));
    menu->updatePage();
    EXPECT_GT(h.log.Count("no scroll content, tile template or page template", engine::LogLevel::Error), 0);
    EXPECT_EQ(menu->_itemList.size(), 7u);
}

} // namespace
