// The drink menu on the play screen: pages of nine tiles with native-ad tiles at 4 and 13, the
// swipe and paging rules, the drink unlock list and the reward-gated unlock with its popup.
#include "game/support/PlayFixture.h"
#include "game/menus/NativeAdMediator.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ads/AdNativeObject.h"
#include "framework/ads/ItemAdTemplate.h"
#include "game/scene/DrinkMenuBuilder.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"

using testing_support::NativeAdMediator;
using testing_support::PlayFixture;

namespace {

class DrinkMenuTest : public PlayFixture {
protected:
    /// Starts the play screen with the recording mediator, then builds the menu with the first
    /// `drinks` drinks, natives 1 and 2 loaded when `natives`.
    void Build(size_t drinks, bool natives) {
        Start();
        mediator = NativeAdMediator::Replace(h.scene(), ads);
        mediator->nativeLoaded[1] = mediator->nativeLoaded[2] = natives;
        std::vector<std::shared_ptr<game::LevelData>> catalogue(play.levels.begin(),
                                                                play.levels.begin() + static_cast<long>(drinks));
        parts = game::DrinkMenuBuilder::Build(*play.canvas, catalogue);
        menu = parts.menu;
        h.Frame();
    }
    /// Init, then let the remote "DRINK" value arrive.
    void Init() {
        menu->Init();
        Run(1.5);
    }
    engine::Button* Tile(int id) {
        for (auto& t : menu->_itemList)
            if (t && t->gameObject().name == "Drink " + std::to_string(id)) return t.Get();
        return nullptr;
    }
    bool LockShown(int id) { return Tile(id)->transform().GetChild(3)->gameObject().ActiveSelf(); }
    engine::ScrollRect& Scroll() { return *menu->scrollRect.Get(); }
    int PageCount() { return menu->_horizonManager->transform().ChildCount(); }
    /// Centre of the strip on the screen, and the width of one page in screen pixels.
    glm::vec2 Centre() { return glm::vec2(Scroll().GetComponent<engine::RectTransform>()->WorldRect().center()); }
    float PageWidth() { return Scroll().GetComponent<engine::RectTransform>()->WorldRect().width; }
    /// Presses at `from`, moves in even steps to `to` over `seconds` (frames of 0.02 s), releases.
    void Swipe(glm::vec2 from, glm::vec2 to, double seconds) {
        input.Press(from);
        h.Frame();
        const int steps = std::max(1, static_cast<int>(seconds / 0.02));
        for (int i = 1; i <= steps; ++i) {
            input.Press(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));   // moves while held
            h.Frame();
        }
        input.Release(to);
        h.Frame();
    }
    /// Puts the view on `page` as a settled swipe would.
    void GoTo(int page) {
        menu->_currentPage = page;
        menu->_targetHorizonPosition = game::MenuSelection::TargetFor(page, static_cast<int>(menu->_itemList.size()), 9);
        Scroll().SetHorizontalNormalizedPosition(menu->_targetHorizonPosition);
        h.Frame();
    }

    NativeAdMediator* mediator = nullptr;
    game::DrinkMenuParts parts;
    game::MenuSelection* menu = nullptr;
};

TEST_F(DrinkMenuTest, ThirtyDrinksAndBothAdTilesMakeFourPagesWhoseTargetsSpreadFromZeroToOne) {
    Build(30, true);
    ASSERT_EQ(menu->LevelDatas().size(), 32u);
    EXPECT_EQ(menu->LevelDatas()[4], nullptr);
    EXPECT_EQ(menu->LevelDatas()[13], nullptr);
    EXPECT_EQ(menu->_itemList.size(), 32u);
    ASSERT_EQ(PageCount(), 4);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(menu->_horizonManager->transform().GetChild(p)->ChildCount(), 9);
    EXPECT_EQ(menu->_horizonManager->transform().GetChild(3)->ChildCount(), 5);
    EXPECT_EQ(menu->_pagingManager->transform().ChildCount(), 4);
    const float targets[] = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
    for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(game::MenuSelection::TargetFor(p, 32, 9), targets[p]) << p;
    // One page has nowhere to go: the view stays at the start.
    EXPECT_EQ(game::MenuSelection::TargetFor(0, 7, 9), 0.0f);
    EXPECT_EQ(game::MenuSelection::TargetFor(0, 0, 9), 0.0f);
}

TEST_F(DrinkMenuTest, SwipesTurnOnePageAndEaseTheViewThere) {
    Build(30, true);
    const glm::vec2 c = Centre();
    const float w = PageWidth();
    struct Case {
        const char* what;
        int startPage;
        float dxPages;     // swipe length in pages, negative to the left
        double seconds;
        int page;
    } cases[] = {
        {"quick swipe left on page 0 goes to page 1", 0, -0.4f, 0.1, 1},
        {"quick swipe right on page 2 goes to page 1", 2, 0.4f, 0.1, 1},
        {"quick swipe left on the last page stays", 3, -0.4f, 0.1, 3},
        {"quick swipe right on the first page stays", 0, 0.4f, 0.1, 0},
        {"a long press dragged 30% left keeps the nearest page", 1, -0.3f, 0.6, 1},
        {"a long press dragged 70% left settles on the nearest page", 1, -0.7f, 0.6, 2},
    };
    for (const auto& k : cases) {
        GoTo(k.startPage);
        Swipe(c, c + glm::vec2(k.dxPages * w, 0), k.seconds);
        EXPECT_EQ(menu->_currentPage, k.page) << k.what;
        EXPECT_FLOAT_EQ(menu->_targetHorizonPosition, k.page / 3.0f) << k.what;
        Run(1.5);   // the per-frame ease: a seventh of the way each frame
        EXPECT_NEAR(Scroll().HorizontalNormalizedPosition(), k.page / 3.0f, 0.01f) << k.what;
        // The dot of the current page is white, the others grey with their ring showing.
        auto& dots = menu->_pagingManager->transform();
        for (int p = 0; p < 4; ++p) {
            auto& dot = dots.GetChild(p)->gameObject();
            EXPECT_EQ(dot.transform().GetChild(0)->gameObject().ActiveSelf(), p != k.page) << k.what << " dot " << p;
            EXPECT_FLOAT_EQ(dot.GetComponent<engine::Image>()->color.r, p == k.page ? 1.0f : 0.5f) << k.what;
        }
    }
}

TEST_F(DrinkMenuTest, ATapKeepsTheNearestPageAndAnUnlockedTileStartsItsDrink) {
    Build(30, true);
    Init();
    GoTo(0);
    auto* tile = Tile(0);
    ASSERT_NE(tile, nullptr);
    const glm::vec2 at(tile->GetComponent<engine::RectTransform>()->WorldRect().center());
    input.Press(at);
    h.Frame();
    input.Release(at);
    h.Frame();
    EXPECT_EQ(menu->_currentPage, 0);
    EXPECT_EQ(menu->_targetHorizonPosition, 0.0f);
    ASSERT_NE(gm->_currentData, nullptr);
    EXPECT_EQ(gm->_currentData->ID, 0);
    EXPECT_FALSE(menu->gameObject().ActiveSelf()) << "starting a drink hides the menu";
    EXPECT_EQ(ads->Count("reward"), 0);
}

TEST_F(DrinkMenuTest, TheTapThatBringsTheMenuBackTurnsNoPage) {
    Build(30, true);
    Init();
    GoTo(1);
    // Leave by the menu's home control: the menu saw that press, at the far left of the screen.
    const glm::vec2 home(parts.home->GetComponent<engine::RectTransform>()->WorldRect().center());
    input.Press(home);
    h.Frame();
    menu->gameObject().SetActive(false);   // what the home control does
    input.Release(home);
    h.Frame();
    // A tap elsewhere (the home screen's Play) brings it back in its release frame: that release
    // belongs to a press the menu never saw, to the right of the last one it did.
    const glm::vec2 play = Centre();
    input.Press(play);
    h.Frame();
    input.Release(play);
    menu->gameObject().SetActive(true);
    h.Frame();
    Run(0.5);
    EXPECT_EQ(menu->_currentPage, 1);
    EXPECT_FLOAT_EQ(menu->_targetHorizonPosition, 1.0f / 3.0f);
    EXPECT_NEAR(Scroll().HorizontalNormalizedPosition(), 1.0f / 3.0f, 0.01f);
}

TEST_F(DrinkMenuTest, BuiltInDrinksAreUnlockedNeverStoredAndALockedTileUnlocksOnAWatchedVideoOnly) {
    engine::PlayerPrefs::SetString("DRINK", "5");
    Build(30, false);
    Init();
    EXPECT_EQ(menu->_drinkLockID, (std::vector<std::string>{"5", "16", "0", "1"}));
    EXPECT_EQ(menu->_drinkHotID, (std::vector<int>{16}));
    for (int id : {0, 1, 5, 16}) {
        EXPECT_TRUE(menu->IsDrinkUnlocked(id)) << id;
        EXPECT_FALSE(LockShown(id)) << id;
    }
    EXPECT_TRUE(Tile(16)->transform().GetChild(2)->gameObject().ActiveSelf()) << "drink 16 is hot";
    EXPECT_FALSE(Tile(0)->transform().GetChild(2)->gameObject().ActiveSelf());
    ASSERT_TRUE(LockShown(7));

    // Unlocking an unlocked drink neither shows the popup nor touches the store.
    menu->UpdateDrinkUnlocked(0);
    EXPECT_FALSE(parts.popup->ActiveSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5");

    // A video closed early unlocks nothing.
    mediator->rewardAnswer = ZOLT::RewardVideoState::Closed;
    Tile(7)->Press();
    EXPECT_EQ(ads->Count("reward"), 1);
    EXPECT_TRUE(LockShown(7));
    EXPECT_FALSE(parts.popup->ActiveSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5");

    // Watched: unlocked, the popup shows the drink, the tile opens, the store grows by one ID.
    mediator->rewardAnswer = ZOLT::RewardVideoState::Watched;
    h.log.Clear();
    Tile(7)->Press();
    EXPECT_TRUE(parts.popup->ActiveSelf());
    EXPECT_EQ(menu->_newDrinkImage->sprite, Tile(7)->transform().GetChild(1)->gameObject().GetComponent<engine::Image>()->sprite);
    EXPECT_FALSE(LockShown(7));
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5,7");
    EXPECT_FALSE(h.log.Contains("====>")) << "a drink unlock writes no log line";
    parts.closePopup->Press();
    EXPECT_FALSE(parts.popup->ActiveSelf());

    // A drink the menu does not have is refused.
    menu->UpdateDrinkUnlocked(999);
    EXPECT_TRUE(h.log.Contains("no drink 999"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "5,7");
    EXPECT_FALSE(menu->IsDrinkUnlocked(999));
}

TEST_F(DrinkMenuTest, ARemoteEntryWithSpacesUnlocksTheTileAsTheTestSays) {
    remote["DRINK"] = " 7 ,abc";
    Build(30, false);
    Init();
    EXPECT_TRUE(menu->IsDrinkUnlocked(7));
    EXPECT_FALSE(menu->IsDrinkUnlocked(8)) << "the bad entry is skipped";
    menu->updatePage();
    EXPECT_FALSE(LockShown(7)) << "the tile agrees with the test";
    EXPECT_TRUE(LockShown(8));
    Tile(7)->Press();
    EXPECT_EQ(ads->Count("reward"), 0) << "no video for an unlocked drink";
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK", "none"), "none") << "remote entries are never stored";
}

TEST_F(DrinkMenuTest, AdTilesAreInsertedOnceAndTheirPanelsRequestedUntilAttached) {
    Build(30, true);
    EXPECT_EQ(mediator->NativeShows(2), 1);
    EXPECT_EQ(mediator->NativeShows(3), 1);
    EXPECT_EQ(h.log.Count("vorn #1"), 2);
    EXPECT_EQ(h.log.Count("vorn #2"), 1);
    engine::Button& slot = *menu->_itemList[4].Get();
    EXPECT_FALSE(slot.interactable);
    for (auto* c : slot.transform().Children()) EXPECT_FALSE(c->gameObject().ActiveSelf());

    // Not attached yet: a refresh asks again, but inserts no second slot.
    menu->updatePage();
    EXPECT_EQ(menu->LevelDatas().size(), 32u);
    EXPECT_EQ(mediator->NativeShows(2), 2);

    ZOLT::RegisterItemAdTemplate();
    auto* panel2 = engine::Instantiate(engine::Resources::LoadTemplate("item_ad"))->GetComponent<ZOLT::AdNativeObject>();
    auto* panel3 = engine::Instantiate(engine::Resources::LoadTemplate("item_ad"))->GetComponent<ZOLT::AdNativeObject>();
    mediator->AnswerNative(2, panel2);
    mediator->AnswerNative(3, panel3);
    EXPECT_TRUE(h.log.Contains("vorn #3"));
    EXPECT_EQ(panel2->transform().Parent(), &slot.transform());
    EXPECT_EQ(panel3->transform().Parent(), &menu->_itemList[13]->transform());
    // The panel keeps its own size, centred in the tile and scaled down whole to fit it.
    auto* rect = panel2->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(0.5f, 0.5f));
    const engine::Rect tile = slot.GetComponent<engine::RectTransform>()->WorldRect(), shown = rect->WorldRect();
    EXPECT_GE(shown.x, tile.x - 0.5f);
    EXPECT_LE(shown.xMax(), tile.xMax() + 0.5f);
    EXPECT_GE(shown.y, tile.y - 0.5f);
    EXPECT_LE(shown.yMax(), tile.yMax() + 0.5f);
    EXPECT_NEAR(std::max(shown.width / tile.width, shown.height / tile.height), 0.96f, 0.01f) << "it fills its cell";
    EXPECT_NEAR(shown.width / shown.height, rect->SizeDelta().x / rect->SizeDelta().y, 0.01f) << "not squashed";

    for (int i = 0; i < 2; ++i) menu->updatePage();
    EXPECT_EQ(menu->LevelDatas().size(), 32u);
    EXPECT_EQ(menu->_itemList.size(), 32u);
    EXPECT_EQ(mediator->NativeShows(2), 2) << "an attached panel is not asked for again";
    EXPECT_EQ(mediator->NativeShows(3), 2);
}

TEST_F(DrinkMenuTest, WithoutLoadedNativeAdsThereAreNoAdTilesAndEveryTileIsADrink) {
    Build(30, false);
    EXPECT_EQ(menu->LevelDatas().size(), 30u);
    EXPECT_EQ(PageCount(), 4);
    EXPECT_EQ(mediator->nativeShows.size(), 0u);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(menu->_itemList[i]->gameObject().name, "Drink " + std::to_string(play.levels[i]->ID));
    // A short catalogue has no room for the second slot; nothing breaks.
    menu->_levelDatas.resize(10);
    mediator->nativeLoaded[1] = mediator->nativeLoaded[2] = true;
    menu->updatePage();
    EXPECT_EQ(menu->LevelDatas().size(), 11u);
}

} // namespace
