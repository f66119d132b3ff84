// Buffet mode on the play screen with the real physics, liquid, tweens and rigs: the step menu,
// its tiles and unlocks, the camera zooms, the pouring gate at level 7, the dispenser and the
// drinking character, and replay.
#include "game/support/PlayFixture.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Text.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingManager.h"
#include "game/content/BuffetContent.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/ItemControl.h"
#include "game/menus/ItemMove.h"
#include "game/menus/MenuBuffet.h"
#include "game/content/ContentLibrary.h"
#include "game/play/GameManager.h"
#include "game/play/UIManager.h"

#include <nlohmann/json.hpp>

using testing_support::PlayFixture;
using testing_support::SceneHarness;

namespace {

// Adds short ways to read the buffet menu and a means to set the liquid level without pouring. The
// helpers look things up at each call, because tiles and valves change from step to step.
class BuffetFlowTest : public PlayFixture {
protected:
    game::MenuBuffet& Menu() { return *play.menuBuffet; }
    float CameraSize() { return play.camera->orthographicSize; }
    bool NextShown() { return Menu().btnNext->gameObject().ActiveSelf(); }
    /// Valves on screen.
    size_t Valves() {
        // Empty slots are skipped, and a valve under a hidden parent counts as hidden.
        size_t n = 0;
        for (auto& v : play.uiManager->_valveList) n += v && v->gameObject().ActiveInHierarchy();
        return n;
    }
    // A page change brings other tiles, so a reference must not be kept across steps.
    game::ItemControl& Tile(size_t i) { return *Menu()._itemList.at(i).Get(); }
    std::string NextLabel() {
        return Menu().btnNext->transform().GetChild(0)->gameObject().GetComponentInChildren<engine::Text>()->GetText();
    }
    /// Opens buffet mode and lets the page routine build the cup page.
    void Open() {
        // The page is built by a routine, so its tiles are ready after a frame and not when
        // OpenBuffet() returns.
        play.OpenBuffet();
        h.Frame();
    }
    /// The liquid surface seen by gauge `i` at `level`: a static block on the liquid layer whose top
    /// the gauge's ray hits, so the real surface measurement reads it.
    void SetLevel(size_t i, float level) {
        auto* area = gm->_waterEffector.at(i).Get();
        // Null on the first use of a gauge. The block is made once and later just moved, so a
        // gauge never has two surfaces.
        auto& block = blocks_[i];
        if (!block) {
            block = h.Create("LevelBlock");
            block->layer = game::ContentLibrary::kLiquidLayer;
            auto* box = block->AddComponent<engine::BoxCollider2D>();
            box->size = {0.5f, 0.5f};
        }
        const glm::vec3 at = area->transform().Position();
        // The box is 0.5 high and placed by its centre, so its top is 0.25 above that. For level 7
        // the centre goes to 6.75 and the top to 7 above the gauge.
        block->transform().SetPosition({at.x, at.y + level - 0.25f, 0});
        // Lets the gauge measure the new height before the caller looks.
        h.Frame();
    }
    // The scene made these blocks; the map just remembers which one belongs to which gauge.
    std::map<size_t, engine::GameObject*> blocks_;
};

// One visit to the buffet from start to end. Later steps need what earlier ones left behind, so
// the order of the parts matters.
TEST_F(BuffetFlowTest, CupPourToppingStrawDrinkAndReplay) {
    engine::PlayerPrefs::SetString("CUPBUFFET", "0");
    // Topping 1 is open as well, so that the tap ignored during the dispenser's animation is
    // refused for its timing and not for a lock.
    engine::PlayerPrefs::SetString("TOPPINGBUFFET", "0,1");
    engine::PlayerPrefs::SetString("STRAW", "0");
    Start();
    Open();
    ASSERT_EQ(Menu().IdStep(), 0);
    EXPECT_EQ(gm->GameMode(), game::GameMode::Buffet);
    EXPECT_FLOAT_EQ(CameraSize(), play.buffet->sizeOut) << "wide view of the table";
    EXPECT_EQ(Menu().txtTile->GetText(), "Choose a cup");
    ASSERT_EQ(Menu()._itemList.size(), 6u);
    EXPECT_FALSE(Tile(0).isLock);
    EXPECT_TRUE(Tile(1).isLock);
    EXPECT_TRUE(Tile(1).imgLock->gameObject().ActiveSelf());
    EXPECT_FALSE(NextShown());

    // Step 0: the cup.
    Tile(0).ClickLock();
    ASSERT_NE(play.cupManager->CurrentCup(), nullptr);
    EXPECT_EQ(play.cupManager->CurrentCup()->transform().LocalScale(), play.cupManager->scaleCup);
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(NextLabel(), "NEXT");
    EXPECT_EQ(ads->Count("reward"), 0) << "an unlocked tile needs no video";

    // Step 1: the page goes, the camera closes in over 0.3 s, then the cup's colours are valves.
    Menu().btnNext->Press();
    EXPECT_EQ(Menu().IdStep(), 1);
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(Menu().ScrollViewUI->ActiveSelf());
    EXPECT_FALSE(Menu().titleItem->gameObject().ActiveSelf());
    // 0.2 of the 0.3 s: the camera is still on its way and no valve may show yet. The next run
    // brings the total to 0.4 s, past the end.
    Run(0.2);
    EXPECT_GT(CameraSize(), play.buffet->sizeIn);
    EXPECT_EQ(Valves(), 0u);
    Run(0.2);
    EXPECT_FLOAT_EQ(CameraSize(), play.buffet->sizeIn);
    EXPECT_TRUE(play.buffet->isDone);
    EXPECT_EQ(Valves(), 2u) << "the tall cup pours two colours";

    // Real pouring until both gauges reach 7.
    auto* valve = play.uiManager->_valveList.at(0).Get();
    valve->Press();
    // Stops as soon as the control appears. The limit of 600 frames turns a pour that never gets
    // there into a failure below instead of an endless loop.
    for (int i = 0; i < 600 && !NextShown(); ++i) h.Frame();
    valve->Release();
    ASSERT_TRUE(NextShown()) << "poured to level 7";
    // Gauges 0 and 2 are the pair that the pouring gate reads.
    EXPECT_GE(gm->_waterEffector[0]->surfaceLevel, 7.0f);
    EXPECT_GE(gm->_waterEffector[2]->surfaceLevel, 7.0f);

    // Step 2: valves away, the camera widens over 1 s while the topping page is built.
    Menu().btnNext->Press();
    EXPECT_EQ(Menu().IdStep(), 2);
    EXPECT_EQ(Valves(), 0u);
    // Half of the widening, so the size must lie between the two limits; the run of 0.6 s below
    // takes it past 1 s.
    Run(0.5);
    EXPECT_GT(CameraSize(), play.buffet->sizeIn);
    EXPECT_LT(CameraSize(), play.buffet->sizeOut);
    EXPECT_EQ(Menu().txtTile->GetText(), "Add toppings");
    Run(0.6);
    EXPECT_FLOAT_EQ(CameraSize(), play.buffet->sizeOut);
    // The flag set at the end of zooming in has been taken back by the zoom out.
    EXPECT_FALSE(play.buffet->isDone);
    ASSERT_EQ(Menu()._itemList.size(), 8u);

    // The pearls come through the dispenser: no next, no other item and no next press until
    // its animation has dropped three and ended.
    ASSERT_TRUE(Tile(0).data->isSpin());
    Tile(0).ClickLock();
    EXPECT_FALSE(NextShown());
    Run(0.1);
    EXPECT_FALSE(Menu().isCanClick);
    EXPECT_FALSE(Menu().isCanSelect);
    Tile(1).ClickLock();   // ice, while the dispenser plays: not applied
    Run(2.1);
    EXPECT_TRUE(Menu().isCanClick);
    EXPECT_TRUE(Menu().isCanSelect);
    EXPECT_TRUE(NextShown()) << "the dispenser shows next when it ends";
    EXPECT_EQ(gm->_gameState, game::GameState::Playing);
    // One copy for each of the three pearls. A fourth would mean that the tap on the ice had been
    // applied.
    EXPECT_EQ(play.buffet->listItem.size(), 3u) << "a held copy per pearl dropped";

    // Step 3: the straw; the next control now starts the drinking.
    Menu().btnNext->Press();
    // Just past the 1 s that the camera needed to widen in the step before.
    Run(1.1);
    EXPECT_EQ(Menu().txtTile->GetText(), "Pick a straw");
    ASSERT_EQ(Menu()._itemList.size(), 4u);
    Tile(0).ClickLock();
    EXPECT_TRUE(NextShown());
    // The label is read a frame after the choice, not directly after the tap.
    h.Frame();
    EXPECT_EQ(NextLabel(), "DRINK");

    // Step 4: the character drinks; at its mark the real items vanish and the held copies show,
    // at the end replay and home come up and the copies are gone.
    Menu().btnNext->Press();
    EXPECT_EQ(Menu().IdStep(), 4);
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(Menu().btnHome->ActiveSelf());
    EXPECT_FALSE(Menu().ScrollViewUI->ActiveSelf());
    // Past the moment when the real items are swapped for the copies but before the end; the 2.3 s
    // below carry the animation to its end.
    Run(1.0);
    EXPECT_EQ(play.cupManager->CurrentCup(), nullptr);
    ASSERT_FALSE(play.buffet->listItem.empty());
    EXPECT_TRUE(play.buffet->listItem.front()->ActiveSelf()) << "copies in the character's hands";
    Run(2.3);
    EXPECT_TRUE(Menu().replay->gameObject().ActiveSelf());
    EXPECT_TRUE(Menu().btnHome->ActiveSelf());
    EXPECT_TRUE(play.buffet->listItem.empty());

    // Replay: back to the cup page in the wide view, table cleared.
    Menu().replay->Press();
    h.Frame();
    EXPECT_EQ(Menu().IdStep(), 0);
    EXPECT_FLOAT_EQ(CameraSize(), play.buffet->sizeOut);
    EXPECT_EQ(Menu()._itemList.size(), 6u);
    EXPECT_FALSE(Menu().replay->gameObject().ActiveSelf());
    EXPECT_EQ(play.cupManager->CurrentCup(), nullptr);

    // Home: play mode again, the table and the menu gone.
    play.buffetHome->Press();
    h.Frame();
    EXPECT_EQ(gm->GameMode(), game::GameMode::Play);
    EXPECT_FALSE(Menu().gameObject().ActiveSelf());
    // Play mode uses the close view, so leaving has to undo the wide one.
    EXPECT_FLOAT_EQ(CameraSize(), play.buffet->sizeIn);
}

TEST_F(BuffetFlowTest, PouringGateAtLevelSevenOnBothGauges) {
    Start();
    Open();
    // Sets the state of the pouring step directly, with the control not yet shown, so that no cup
    // has to be chosen and no liquid poured.
    Menu().isShowButton = false;
    Menu().idStep = 1;
    struct Case {
        float g0, g2;
        bool shown;
    };
    // Both up shows once; one gauge crossing changes nothing; both below hides.
    const Case cases[] = {{6.9f, 7.2f, false}, {7.0f, 7.0f, true}, {6.0f, 7.5f, true}, {7.5f, 6.0f, true},
                          {6.9f, 6.9f, false}, {7.5f, 6.0f, false}, {7.1f, 7.3f, true}};
    // The cases share state and must stay in this order. 7.5 / 6.0 is expected shown the first
    // time, since 7.0 / 7.0 had opened the gate, and hidden the second time, since 6.9 / 6.9 had
    // closed it.
    for (const auto& c : cases) {
        // Each call runs a frame, so the gate first sees the new gauge 0 beside the old gauge 2.
        // From 7.5 / 6.0 to 6.9 / 6.9 it passes through 6.9 / 6.0, which is already below on both.
        SetLevel(0, c.g0);
        SetLevel(2, c.g2);
        EXPECT_NEAR(gm->_waterEffector[0]->surfaceLevel, c.g0, 1e-3f);
        EXPECT_EQ(NextShown(), c.shown) << c.g0 << " / " << c.g2;
    }
    // Outside the pouring step the gauges do not touch the control.
    Menu().idStep = 2;
    // With both gauges at 1 the pouring step would hide the control; in step 2 it has to stay.
    SetLevel(0, 1.0f);
    SetLevel(2, 1.0f);
    EXPECT_TRUE(NextShown());
}

TEST_F(BuffetFlowTest, CupWithoutColoursPoursNothingAndNextStaysHidden) {
    Start();
    Open();
    // Uses the tall cup's model but has no colours. The valves come from the colours of the item,
    // not from its model.
    auto cup = std::make_shared<game::LevelBuffet>();
    cup->model = engine::Resources::LoadTemplate("Cups/cup_tall");
    play.buffet->Action_ShowWaterTap(cup);
    // Longer than the 0.3 s of zooming in, after which valves would have appeared.
    Run(0.5);
    EXPECT_TRUE(play.buffet->isDone);
    EXPECT_EQ(Valves(), 0u);
    EXPECT_FALSE(NextShown());
}

TEST_F(BuffetFlowTest, LockedTilesUnlockForGoodOnAWatchedVideoOnly) {
    Start();
    Open();
    ASSERT_TRUE(Tile(2).isLock);
    ads->rewardAnswer = ZOLT::RewardVideoState::Closed;
    Tile(2).ClickLock();
    EXPECT_TRUE(Tile(2).isLock);
    EXPECT_EQ(play.cupManager->CurrentCup(), nullptr) << "nothing selected";
    // Tests for the key itself: a refused unlock must not even write an empty text.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CUPBUFFET"));

    ads->rewardAnswer = ZOLT::RewardVideoState::Watched;
    // In the buffet a single tap unlocks and selects, where the play screen's cup button needs a
    // second tap to place the cup.
    Tile(2).ClickLock();
    EXPECT_FALSE(Tile(2).isLock);
    EXPECT_FALSE(Tile(2).imgLock->gameObject().ActiveSelf());
    EXPECT_NE(play.cupManager->CurrentCup(), nullptr) << "selected at once";
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUPBUFFET"), "2");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CUP")) << "the play-screen cups stay as they were";

    // The straw step's tiles store under "STRAW".
    Menu().idStep = 3;
    // Builds the page for the step set above; its tiles are ready after the next frame.
    Menu().UpdatePage();
    h.Frame();
    ASSERT_EQ(Tile(2).type, game::TypeItem::Straw);
    // The answer set for the cup still holds, so this tap counts as a watched video too.
    Tile(2).ClickLock();
    EXPECT_EQ(engine::PlayerPrefs::GetString("STRAW"), "2");
    EXPECT_NE(play.strawManager->_currentStraw.Get(), nullptr);

    // A new page reads the lists again.
    Menu().idStep = 0;
    Menu().UpdatePage();
    h.Frame();
    // The tile was built anew, so its open state can come from the stored "CUPBUFFET" alone.
    EXPECT_FALSE(Tile(2).isLock);
}

TEST_F(BuffetFlowTest, NextIsGatedAndStopsAtTheLastStep) {
    Start();
    Open();
    // The same gate that the dispenser closes during its animation. The handler is called
    // directly, and the step must not move.
    Menu().isCanClick = false;
    Menu().AddListener_BtnNext();
    EXPECT_EQ(Menu().IdStep(), 0);
    Menu().isCanClick = true;
    // The index of the last step. Another next would lead past the end of DataPick, so it is
    // logged and the step stays.
    Menu().idStep = static_cast<int>(Menu().DataPick.size()) - 1;
    Menu().AddListener_BtnNext();
    EXPECT_EQ(Menu().IdStep(), static_cast<int>(Menu().DataPick.size()) - 1);
    EXPECT_TRUE(h.log.Contains("is the last one, next ignored"));
}

// Starts by jumping to the hidden place and then moves to the shown one; isShow decides whether a
// call does anything.
TEST(ItemMoveTest, SlidesInOnceAndAgainFromTheHiddenPlaceAfterAHide) {
    SceneHarness h(0.05);
    engine::TweenSystem tweens;
    h.engine.AddSystem(&tweens);
    auto* g = h.Create("Panel");
    auto* rect = g->AddComponent<engine::RectTransform>();
    auto* mover = g->AddComponent<game::ItemMove>();
    mover->rect = rect;
    mover->posShow = {0, 100, 0};
    mover->posHide = {0, -300, 0};
    mover->timeDelay = 0.3f;
    h.Frame();
    mover->ShowItem();
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, -300.0f);
    // 0.4 s is longer than the timeDelay of 0.3, so the panel has arrived.
    h.RunSeconds(0.4);
    EXPECT_TRUE(mover->isShow);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 100.0f);

    // 50 is neither the shown nor the hidden place, so a second slide could not go unnoticed.
    rect->SetAnchoredPosition({0, 50});
    mover->ShowItem();   // shown already: nothing moves
    h.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 50.0f);

    mover->HideItem(nullptr);
    EXPECT_FALSE(mover->isShow);
    // Interrupts the hiding after 0.1 s. The next show must not carry on from wherever the panel
    // happens to be.
    h.RunSeconds(0.1);
    mover->ShowItem();
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, -300.0f) << "starts again from the hidden place";
    h.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 100.0f);
    // The engine holds a pointer to tweens, which is declared after h and so destroyed before it.
    // It has to be taken out first.
    h.engine.RemoveSystem(&tweens);
}

// A step that is no object keeps its place as null, so the later steps keep their numbers; a bad
// item is left out of its step's list.
TEST(BuffetContentTest, BadStepsAndItemsAreDroppedWithALine) {
    SceneHarness h(0.02);
    game::ContentLibrary::RegisterTemplates();
    const auto steps = game::BuffetContent::ReadSteps(nlohmann::json::parse(R"({"steps": [
        {"nameStep": "Cups", "idList": 0, "items": [
            {"model": "Cups/cup_tall", "Colors": ["#ff0000", [2, 0, 0], "red"]},
            {"type": "Saucer", "model": "Cups/cup_tall"},
            {"type": "Cup", "model": "Cups/nope"},
            {"type": "Cup"},
            7]},
        null,
        "pour",
        {"nameStep": "No items"}]})"), "steps.json");
    ASSERT_EQ(steps.size(), 4u);
    ASSERT_NE(steps[0], nullptr);
    ASSERT_EQ(steps[0]->listItem.size(), 1u);
    EXPECT_EQ(steps[0]->listItem[0]->typeItem, game::TypeItem::Cup) << "the type follows the step's action";
    // Of three colours "#ff0000" stays: 2 is out of range and "red" is not a colour form that is
    // read.
    EXPECT_EQ(steps[0]->listItem[0]->Colors.size(), 1u);
    EXPECT_EQ(steps[1], nullptr);
    EXPECT_EQ(steps[2], nullptr);
    ASSERT_NE(steps[3], nullptr);
    EXPECT_TRUE(steps[3]->listItem.empty());
    // Items and steps are counted from 0 in the messages, so the 7 is item 4 and "pour" is step 2.
    // The written null is allowed.
    for (const char* line : {"is not r,g,b[,a]", "no known \"type\"", "unknown template Cups/nope", "has no \"model\"",
                             "item 4 is not an object", "step 2 is neither an object nor null", "step 3 has no \"items\""})
        EXPECT_TRUE(h.log.Contains(line)) << line;
    // A file that does not exist and a document without a step list both give an empty list and no
    // failure.
    EXPECT_TRUE(game::BuffetContent::LoadSteps("Buffet/missing").empty());
    EXPECT_TRUE(game::BuffetContent::ReadSteps(nlohmann::json::array(), "steps.json").empty());
    EXPECT_TRUE(h.log.Contains("no \"steps\" list"));
}

TEST(BuffetContentTest, WronglyTypedMembersSkipTheirStepOrItemNamingFileEntryAndMember) {
    SceneHarness h(0.02);
    game::ContentLibrary::RegisterTemplates();
    // 4294967296 is 2^32 and would become 0 in 32 bits, which is the list number of the cups, so
    // it has to be refused before it is narrowed.
    const auto steps = game::BuffetContent::ReadSteps(nlohmann::json::parse(R"({"steps": [
        {"nameStep": "Toppings", "idList": 1, "items": [
            {"model": "Toppings/pearls", "spin": "yes"},
            {"model": 5},
            {"model": "Toppings/pearls", "type": 1},
            {"model": "Toppings/pearls", "PreviewImage": []},
            {"model": "Cups/cup_tall", "Colors": "red"},
            {"model": "Toppings/pearls", "spin": true}]},
        {"nameStep": 3, "items": []},
        {"idList": 4294967296, "items": []},
        {"sizeScaleItem": "big", "items": []},
        {"items": {}}]})"), "steps.json");
    // Unlike a step that is no object, a step with a wrongly typed member leaves no null behind:
    // of five steps one remains.
    ASSERT_EQ(steps.size(), 1u) << "the steps with a wrongly typed member are skipped";
    ASSERT_EQ(steps[0]->listItem.size(), 1u);
    // Identifies the survivor as the last item, the one whose "spin" is a real true.
    EXPECT_TRUE(steps[0]->listItem[0]->spin);
    // Steps and items are numbered by their place in the file, so a skipped entry does not shift
    // the numbers of those after it.
    for (const char* line : {R"(steps.json: step 0 item 0: "spin" is not true or false, entry skipped)",
                             R"(steps.json: step 0 item 1: "model" is not a text, entry skipped)",
                             R"(steps.json: step 0 item 2: "type" is not a text, entry skipped)",
                             R"(steps.json: step 0 item 3: "PreviewImage" is not a text, entry skipped)",
                             R"(steps.json: step 0 item 4: "Colors" is not a list, entry skipped)",
                             R"(steps.json: step 1: "nameStep" is not a text, entry skipped)",
                             R"(steps.json: step 2: "idList" is not a whole number, entry skipped)",
                             R"(steps.json: step 3: "sizeScaleItem" is not a number, entry skipped)",
                             R"(steps.json: step 4: "items" is not a list, entry skipped)"})
        EXPECT_TRUE(h.log.Contains(line)) << line << "\n" << h.log.Text();
}

} // namespace
