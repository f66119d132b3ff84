// Cups, straws and toppings: unlock lists from the store and the remote configuration, the
// reward-gated unlock, cup swaps and restarts, the automatic topping drop.
#include "game/support/PlayFixture.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/items/CupItemBtn.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingItemBtn.h"
#include "game/items/TopingManager.h"
#include "game/content/ContentLibrary.h"
#include "game/play/GameManager.h"
#include "game/content/BuffetSO.h"
#include "game/play/GameRandom.h"
#include "game/menus/BuffetControler.h"

#include "game/play/IdList.h"
#include "sdk/common/ServicesConfig.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <fstream>

using game::GameState;
using testing_support::PlayFixture;

namespace {

// Tests put their values into the store and the remote map before Start(), so that the managers
// find them from the beginning. Drinks and buttons come afterwards, because they depend on the
// loaded cups and on a running level.
class ItemsTest : public PlayFixture {
protected:
    // Builds a drink with one colour, served in the first cup, that is not among the packaged
    // files. The toppings passed in are the part that varies between tests.
    std::shared_ptr<game::LevelData> Drink(std::vector<int> toppings = {}) {
        auto d = std::make_shared<game::LevelData>();
        d->ID = 50;
        d->previewPath = "Sprites/Drinks/drink_03";
        d->Colors = {{1, 0.5f, 0, 1}};
        d->IDTopings = std::move(toppings);
        // at() throws when no cups are loaded, so the tests call Start() before asking for a
        // drink.
        d->Cup = play.cups.at(0).cupTemplate;
        return d;
    }
    // Gives null when no button carries the ID. The buttons belong to the level's controls, so
    // InitLevel() has to come first.
    game::CupItemBtn* CupButton(int id) {
        for (auto* b : h.scene().FindObjectsOfType<game::CupItemBtn>(true))
            if (b->ID == id) return b;
        return nullptr;
    }
};

// Follows a list through its whole life: the stored "5" and the remote "2,4,5" are joined for
// checking, and unlocking 7 then writes "5,7", the stored part plus the new ID.
TEST_F(ItemsTest, UnlockListsComeFromTheStoreAndTheRemoteConfiguration) {
    engine::PlayerPrefs::SetString("CUP", "5");
    engine::PlayerPrefs::SetString("STRAW", "1");
    remote["CUP"] = "2,4,5";
    // Holds a leading blank, an empty entry and a leading zero. 3 and 7 must still be found, and
    // the empty entry must not be read as topping 0.
    remote["TOPING"] = " 3,,07";
    remote["STRAW"] = "abc";
    Start();
    auto* cups = play.cupManager;
    for (int id : {5, 2, 4}) EXPECT_TRUE(cups->CheckUnlockItem(cups->IDCupUnlock(), id)) << id;
    EXPECT_FALSE(cups->CheckUnlockItem(cups->IDCupUnlock(), 7));
    // The store's entries, then the remote's; duplicates kept.
    EXPECT_EQ(cups->IDCupUnlock(), (std::vector<std::string>{"5", "2", "4", "5"}));
    EXPECT_FALSE(cups->CheckUnlockItem(cups->IDCupBuffetUnlock(), 0));               // "" unlocks nothing
    auto* toppings = play.topingManager;
    EXPECT_TRUE(toppings->CheckUnlockItem(toppings->IDTopingUnlocks(), 3));
    EXPECT_TRUE(toppings->CheckUnlockItem(toppings->IDTopingUnlocks(), 7));
    EXPECT_FALSE(toppings->CheckUnlockItem(toppings->IDTopingUnlocks(), 0));
    // A garbage remote entry fails the straw test as a whole once the scan reaches it.
    EXPECT_TRUE(play.strawManager->CheckUnlockItem(1));
    // The stored "1" stands before "abc" in the joined list, so the search for 1 ended before it
    // reached the garbage.
    EXPECT_FALSE(h.log.Contains("not a whole number"));
    // 2 does not match "1", so the scan goes on to "abc", writes its line and answers false.
    EXPECT_FALSE(play.strawManager->CheckUnlockItem(2));
    EXPECT_TRUE(h.log.Contains("not a whole number"));

    // Cleared so that the counts below see the lines of the unlocks alone.
    h.log.Clear();
    cups->UnlockItem(cups->IDCupUnlock(), 7, "CUP");
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), "5,7");   // remote entries never reach the store
    EXPECT_EQ(h.log.Count("====>5,7"), 1);
    // Unlocking what is already open changes neither the store nor the log, whether the ID came
    // from the store or from the remote list. That keeps the stored text free of repeats.
    cups->UnlockItem(cups->IDCupUnlock(), 7, "CUP");
    cups->UnlockItem(cups->IDCupUnlock(), 2, "CUP");           // unlocked remotely: nothing stored
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), "5,7");
    EXPECT_EQ(h.log.Count("====>", engine::LogLevel::Error), 1);
}

// An empty store splits into one empty entry and not into an empty list, so the checks must treat
// that entry as no ID at all.
TEST_F(ItemsTest, AnEmptyStoreUnlocksNothingAndUnlockingZeroStoresZero) {
    Start();
    // No cup at all, not even those the drinks every player has are served in.
    auto* cups = play.cupManager;
    ASSERT_FALSE(play.cups.empty());
    EXPECT_EQ(cups->IDCupUnlock(), (std::vector<std::string>{""}));
    for (const auto& cup : play.cups) {
        EXPECT_FALSE(cups->CheckUnlockItem(cups->IDCupUnlock(), cup.ID)) << cup.name;
        EXPECT_FALSE(cups->CheckUnlockItem(cups->IDCupBuffetUnlock(), cup.ID)) << cup.name;
    }
    auto* toppings = play.topingManager;
    EXPECT_EQ(toppings->IDTopingUnlocks(), (std::vector<std::string>{""}));
    EXPECT_FALSE(toppings->CheckUnlockItem(toppings->IDTopingUnlocks(), 0));
    // The first unlock has to replace the empty entry: the stored text is "0" and not ",0".
    toppings->UnlockItem(toppings->IDTopingUnlocks(), 0, "TOPING");
    EXPECT_EQ(engine::PlayerPrefs::GetString("TOPING"), "0");
    // Straw IDs are stored in the order they were unlocked, 3 before 1, and are not sorted.
    play.strawManager->UnlockItem(3);
    play.strawManager->UnlockItem(1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("STRAW"), "3,1");
    EXPECT_EQ(h.log.Count("====>", engine::LogLevel::Error), 1);   // straws write no line
}

TEST_F(ItemsTest, ThePackagedRemoteValuesOpenTheStarterDrinksAndTheirCups) {
    // A new player fetching the remote-configuration document the game ships.
    std::ifstream in(sdk::ServicesConfig::AssetsDir() + "/remote_config_default.json");
    // With exceptions turned off a missing or broken document gives a discarded value, which is no
    // object, so the ASSERT below reports it instead of a throw.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    // Copied before Start() so that the managers see these values. get<std::string>() throws on a
    // value that is not a text, so the document must hold texts throughout.
    for (const auto& [key, value] : doc.items()) remote[key] = value.get<std::string>();
    Start();
    auto* cups = play.cupManager;
    // The drinks every player has (16, 0 and 1 built in, and the document's own "DRINK").
    std::vector<std::string> drinks = {"16", "0", "1"};
    for (const std::string& id : game::IdList::Split(remote["DRINK"])) drinks.push_back(id);
    int served = 0;
    for (const std::string& id : drinks) {
        // An empty entry from Split() would make std::stoi throw below.
        if (id.empty()) continue;
        const auto level = play.Level(std::stoi(id));
        ASSERT_NE(level, nullptr) << "drink " << id;
        // Stays false when no catalogue cup matches. The match compares template pointers, so the
        // drink and the catalogue have to share the same template object.
        bool open = false;
        for (const auto& cup : play.cups)
            if (cup.cupTemplate == level->Cup.Get()) open = cups->CheckUnlockItem(cups->IDCupUnlock(), cup.ID);
        EXPECT_TRUE(open) << "drink " << id << " is served in an open cup";
        ++served;
    }
    // Guards against a loop that skipped its work; the three built-in drinks alone give 3.
    EXPECT_GE(served, 3);
    EXPECT_TRUE(play.topingManager->CheckUnlockItem(play.topingManager->IDTopingUnlocks(), 0)) << "a topping to drop";
    EXPECT_TRUE(cups->CheckUnlockItem(cups->IDCupBuffetUnlock(), 0)) << "a buffet cup";
    EXPECT_TRUE(play.strawManager->CheckUnlockItem(0)) << "a straw";
    // Nothing of it is stored: the store keeps what the player unlocks.
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), "");
}

// Taps the same button four times: closed video, interrupted video, watched video, and then a tap
// on the unlocked cup. The first three each ask for a video, which gives the count of 3, and the
// fourth must not raise it.
TEST_F(ItemsTest, ALockedCupIsUnlockedOnlyByAWatchedRewardAndThenPlacedByTheNextTap) {
    Start();
    gm->InitLevel(Drink());   // the cup buttons belong to the level's controls
    h.Frame();
    auto* button = CupButton(play.cups.at(4).ID);
    ASSERT_NE(button, nullptr);
    // Child 0 of a cup button is its lock; it is active as long as the cup is locked.
    auto* lock = &button->transform().GetChild(0)->gameObject();
    EXPECT_TRUE(lock->ActiveSelf());
    for (auto state : {ZOLT::RewardVideoState::Closed, ZOLT::RewardVideoState::Interupt}) {
        ads->rewardAnswer = state;
        button->GetComponent<engine::Button>()->onClick.Invoke();
        EXPECT_TRUE(lock->ActiveSelf());
        EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), "");
    }
    ads->rewardAnswer = ZOLT::RewardVideoState::Watched;
    button->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(lock->ActiveSelf());
    // White leaves the picture's own colours unchanged, the look of an unlocked cup.
    EXPECT_EQ(button->GetComponent<engine::Image>()->color, glm::vec4(1.0f));
    EXPECT_EQ(engine::PlayerPrefs::GetString("CUP"), std::to_string(play.cups.at(4).ID));
    EXPECT_EQ(ads->Count("reward"), 3);
    // Unlocking does not place the cup; the next tap does, without another video.
    EXPECT_NE(play.cupManager->CurrentCup() ? play.cupManager->CurrentCup()->name : "", play.cups.at(4).name);
    button->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_NE(play.cupManager->CurrentCup(), nullptr);
    EXPECT_EQ(play.cupManager->CurrentCup()->name, play.cups.at(4).name);
    EXPECT_EQ(ads->Count("reward"), 3);
}

TEST_F(ItemsTest, ACupUnlockedByAWatchedVideoStaysUnlockedAfterARestart) {
    // Opens a store backed by a file, so that its values can outlive Restart(). It comes before
    // Start() so that the first session already writes into it.
    engine::PlayerPrefs::Open(h.DataDir() + "/prefs.sqlite");
    Start();
    const int id = play.cups.at(4).ID;
    gm->InitLevel(Drink());
    h.Frame();
    ads->rewardAnswer = ZOLT::RewardVideoState::Watched;
    CupButton(id)->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_TRUE(play.cupManager->CheckUnlockItem(play.cupManager->IDCupUnlock(), id));

    Restart();
    // The default of -1 would show a missing key. The value 1 on the second start means that the
    // first start counted as 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TIME_PLAY", -1), 1);   // the second start
    EXPECT_TRUE(play.cupManager->CheckUnlockItem(play.cupManager->IDCupUnlock(), id));
    gm->InitLevel(play.Level(1));
    h.Frame();
    // Looked up again, because the controls are built anew for the level started after the
    // restart.
    auto* button = CupButton(id);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->transform().GetChild(0)->gameObject().ActiveSelf());   // no lock
    EXPECT_EQ(button->GetComponent<engine::Image>()->color, glm::vec4(1.0f));
    button->GetComponent<engine::Button>()->onClick.Invoke();
    // The video of the first session is not in this count, which starts again with Restart().
    EXPECT_EQ(ads->Count("reward"), 0);   // placed at once, no video
    h.Frame();
    EXPECT_EQ(play.cupManager->CurrentCup()->name, play.cups.at(4).name);
}

// The same call has two outcomes that depend on the game state: in Stop the cup is just replaced,
// in Playing the level starts over with the new cup. The play counter tells them apart.
TEST_F(ItemsTest, ACupChangeWhilePlayingRestartsTheLevel) {
    Start();
    gm->InitLevel(Drink());
    // Kept as an address to compare with; it is not followed once the cup has been replaced.
    const auto* first = play.cupManager->CurrentCup();
    // In state Stop the cup is swapped without a restart.
    play.cupManager->ChangeCup(play.cups.at(1).cupTemplate, false);
    EXPECT_EQ(gm->_countTimePlay, 1);
    EXPECT_NE(play.cupManager->CurrentCup(), first);
    // Dropping a topping is what moves the game from Stop to Playing.
    play.topingManager->SpawToping(0);
    ASSERT_EQ(gm->_gameState, GameState::Playing);
    play.cupManager->ChangeCup(play.cups.at(1).cupTemplate, false);
    EXPECT_EQ(gm->_countTimePlay, 2);   // BackMenu, then InitLevel with the same drink
    EXPECT_EQ(gm->_gameState, GameState::Stop);
    // The drink has one colour. A restart that added to the list without clearing it would leave
    // two.
    EXPECT_EQ(gm->colorList.size(), 1u);
    h.Frame();
    ASSERT_NE(play.cupManager->CurrentCup(), nullptr);
    EXPECT_EQ(play.cupManager->CurrentCup()->name, play.cups.at(1).name);
    EXPECT_EQ(play.cupManager->CurrentCup()->transform().Position(),
              play.cupManager->_cupSpot->transform().Position());
    // One live cup and one hidden copy, whatever the number of swaps.
    int live = 0;
    // The comparison adds 0 or 1. AllObjects() has to include inactive objects for this count,
    // since the copy is hidden.
    for (auto* g : h.scene().AllObjects()) live += g->name == play.cups.at(1).name;
    EXPECT_EQ(live, 2);
    EXPECT_FALSE(play.cupManager->CupAnim()->ActiveSelf());
    // One below 0, so the copy is drawn behind pictures of the default order.
    EXPECT_EQ(play.cupManager->CupAnim()->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>()->sortingOrder, -1);
    EXPECT_TRUE(gm->Session_item.count("count_glass_" + play.cups.at(1).name));
}

TEST_F(ItemsTest, ABuffetCupTakesTheBuffetPlacement) {
    Start();
    // Mode 2 is the buffet and mode 0, set further down, is the play mode.
    gm->SetGameMode(2);
    play.cupManager->scaleCup = {0.8f, 0.7f, 1.0f};
    play.cupManager->positionCup = {0.5f, -1.0f, 0.0f};
    auto* jar = play.cups.at(3).cupTemplate;
    // A cup of scale 1 would prove nothing: multiplying its scale by the buffet's would give the
    // same result as replacing it.
    ASSERT_NE(jar->transform().LocalScale(), glm::vec3(1.0f)) << "a cup with a scale of its own";
    // The second argument asks for the buffet placement; the call with false further down leaves
    // the template's scale alone.
    play.cupManager->ChangeCup(jar, true);
    auto* cup = play.cupManager->CurrentCup();
    ASSERT_NE(cup, nullptr);
    // The buffet's scale and place, whatever the cup's own scale.
    EXPECT_EQ(cup->transform().LocalScale(), play.cupManager->scaleCup);
    EXPECT_EQ(cup->transform().LocalPosition(), play.cupManager->positionCup);
    // Any other cup keeps the template's own scale.
    gm->SetGameMode(0);
    play.cupManager->ChangeCup(jar, false);
    EXPECT_EQ(play.cupManager->CurrentCup()->transform().LocalScale(), jar->transform().LocalScale());
}

// Records when each topping appears and then checks the sequence: a run of topping 2, a pause, a
// run of topping 5, with 3 to 9 drops in each run.
TEST_F(ItemsTest, ToppingsTwoAndFiveDropOneAfterTheOther) {
    Start();
    // The number of drops is random, so a fixed seed makes the run repeatable.
    game::GameRandom::Seed(7);
    gm->SetGameMode(1);
    gm->InitLevel(Drink({2, 5}));
    // Buttons only for the drink's own toppings.
    EXPECT_EQ(play.topingManager->_UITopingManager->transform().ChildCount(), 2);
    std::vector<std::pair<double, std::string>> drops;
    // Carries on from frame to frame, so a topping is recorded once even when several appear in
    // the same frame.
    size_t seen = 0;
    for (int frame = 0; frame < 400; ++frame) {
        auto& spawned = play.topingManager->_spawnedToping;
        for (; seen < spawned.size(); ++seen) drops.emplace_back(h.engine.time, spawned[seen]->name);
        h.Frame();
    }
    const std::string two = play.topingManager->_allTopings[2]->name, five = play.topingManager->_allTopings[5]->name;
    // Counts the leading drops of topping 2. The remainder is taken as topping 5, and the loop
    // below would catch a topping 2 that came late.
    size_t n2 = 0;
    while (n2 < drops.size() && drops[n2].second == two) ++n2;
    const size_t n5 = drops.size() - n2;
    EXPECT_GE(n2, 3u);
    EXPECT_LE(n2, 9u);
    EXPECT_GE(n5, 3u);
    EXPECT_LE(n5, 9u);
    for (size_t i = n2; i < drops.size(); ++i) EXPECT_EQ(drops[i].second, five);
    // A drop falls on a frame, so a gap of 0.2 s can stretch by one frame; the tolerance covers
    // that.
    for (size_t i = 1; i < n2; ++i) EXPECT_NEAR(drops[i].first - drops[i - 1].first, 0.2, 0.021);
    EXPECT_NEAR(drops[n2].first - drops[n2 - 1].first, 0.7, 0.041);   // two waits, each up to a frame late
    for (size_t i = n2 + 1; i < drops.size(); ++i) EXPECT_NEAR(drops[i].first - drops[i - 1].first, 0.2, 0.021);
}

TEST_F(ItemsTest, LeavingStopsTheAutomaticDropAtOnce) {
    Start();
    gm->SetGameMode(1);
    gm->InitLevel(Drink({2, 5}));
    // Drops are 0.2 s apart and there are at least three of each kind, so the sequence is still
    // running after 0.3 s.
    Run(0.3);
    gm->BackMenu();
    // Counted after BackMenu(), so that later growth can come from nothing but a drop that was not
    // stopped.
    const size_t dropped = play.topingManager->_spawnedToping.size();
    // The longest sequence has nine drops of each kind: 8 * 0.2 + 0.7 + 8 * 0.2 = 3.9 s from first
    // to last. Five seconds would show any that remained.
    Run(5);
    EXPECT_EQ(play.topingManager->_spawnedToping.size(), dropped);
    // Leaving hides the dropped toppings but keeps them in the list.
    for (auto& t : play.topingManager->_spawnedToping) EXPECT_FALSE(t->ActiveSelf());
}

TEST_F(ItemsTest, ToppingIdsOutsideTheCatalogueAreRefused) {
    Start();
    const int count = static_cast<int>(play.topingManager->_allTopings.size());
    gm->InitLevel(Drink());
    EXPECT_EQ(play.topingManager->_UITopingManager->transform().ChildCount(), count);   // Play mode: all
    // The two nearest values outside the range: one past the last index, and one before the first.
    // Neither may start the level.
    for (int id : {count, -1}) {
        play.topingManager->SpawToping(id);
        EXPECT_EQ(gm->_gameState, GameState::Stop) << id;
        EXPECT_FALSE(play.finishButton->gameObject().ActiveSelf());
        EXPECT_EQ(play.topingManager->GetImageToping(id), nullptr);
    }
    gm->BackMenu();
    gm->SetGameMode(1);
    // One known and one unknown ID. The unknown one is logged, and the level still opens with the
    // other.
    gm->InitLevel(Drink({1, count + 3}));
    EXPECT_TRUE(h.log.Contains("is not in the catalogue"));
    int active = 0;
    // Counts active buttons rather than children, because hidden ones may still hang under the
    // panel.
    for (auto* c : play.topingManager->_UITopingManager->transform().Children()) active += c->gameObject().ActiveSelf();
    EXPECT_EQ(active, 1);
}

TEST_F(ItemsTest, ALandedToppingStartsTheLevelAndIsSavedForTheRefill) {
    Start();
    gm->InitLevel(Drink());
    play.topingManager->SpawToping(1);
    EXPECT_EQ(gm->_gameState, GameState::Playing);
    EXPECT_TRUE(play.finishButton->gameObject().ActiveSelf());
    ASSERT_EQ(gm->savedToping.size(), 1u);
    auto* t = gm->savedToping[0].Get();
    // A dropped topping has a fixed scale.
    EXPECT_EQ(t->transform().LocalScale(), glm::vec3(0.6f));
    const glm::vec3 at = play.topingManager->transform().Position();
    EXPECT_NEAR(t->transform().Position().x, at.x, 1e-4);
    gm->BackMenu();
    // Leaving clears the saved toppings, so the refill of a later drink does not get those of this
    // one.
    EXPECT_TRUE(gm->savedToping.empty());
}

TEST_F(ItemsTest, AStrawCopyAlwaysEndsInTheSamePlace) {
    Start();
    auto straws = game::ContentLibrary::LoadStraws();
    ASSERT_GE(straws.size(), 4u);
    play.strawManager->ChangeStraw(straws[0]);
    // The same straw a second time. Scale, place and turn must be set outright: values added to
    // those of the first copy would end up elsewhere.
    play.strawManager->ChangeStraw(straws[0]);
    h.Frame();
    int live = 0;
    for (auto* g : h.scene().AllObjects()) live += g->name == straws[0]->name;
    EXPECT_EQ(live, 2);   // one straw, one copy
    auto* copy = play.strawManager->StrawAnim();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().LocalScale(), glm::vec3(0.7f));
    EXPECT_EQ(copy->transform().LocalPosition(), glm::vec3(0.5f, 3.0f, 0.0f));
    // One below the -1 of the cup's copy, so the straw is drawn behind it.
    EXPECT_EQ(copy->GetComponent<engine::SpriteRenderer>()->sortingOrder, -2);
    const glm::quat r = copy->transform().LocalRotation();
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(r, glm::angleAxis(180.0f, glm::vec3(0, 1, 0)))), 1.0f, 1e-4);
    // Removes the straw in the cup but not its hidden copy.
    play.strawManager->DestoyStraw();
    h.Frame();
    EXPECT_NE(play.strawManager->StrawAnim(), nullptr);   // the copy stays
}

// Topping 3 is open through the store and topping 4 is locked, so one level shows both behaviours
// of the same button.
TEST_F(ItemsTest, AToppingButtonDropsWhenUnlockedAndOffersAVideoOtherwise) {
    engine::PlayerPrefs::SetString("TOPING", "3");
    Start();
    gm->InitLevel(Drink());
    game::TopingItemBtn* b3 = nullptr;
    game::TopingItemBtn* b4 = nullptr;
    // A drink without toppings in play mode gets a button for the whole catalogue, so both IDs are
    // found here.
    for (auto* c : play.topingManager->_UITopingManager->transform().Children()) {
        auto* b = c->gameObject().GetComponent<game::TopingItemBtn>();
        if (b->boundID == 3) b3 = b;
        if (b->boundID == 4) b4 = b;
    }
    ASSERT_TRUE(b3 && b4);
    EXPECT_FALSE(b3->_unlockText->ActiveSelf());
    EXPECT_TRUE(b4->_unlockText->ActiveSelf());
    b3->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(play.topingManager->_spawnedToping.size(), 1u);
    EXPECT_EQ(ads->Count("reward"), 0);
    // A video closed before its reward, or interrupted, unlocks nothing.
    for (auto state : {ZOLT::RewardVideoState::Closed, ZOLT::RewardVideoState::Interupt}) {
        ads->rewardAnswer = state;
        b4->GetComponent<engine::Button>()->onClick.Invoke();
        EXPECT_TRUE(b4->_unlockText->ActiveSelf());
        EXPECT_FALSE(play.topingManager->CheckUnlockItem(play.topingManager->IDTopingUnlocks(), 4));
        EXPECT_EQ(engine::PlayerPrefs::GetString("TOPING"), "3");
    }
    ads->rewardAnswer = ZOLT::RewardVideoState::Watched;
    b4->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(ads->Count("reward"), 3);
    EXPECT_FALSE(b4->_unlockText->ActiveSelf());
    // The new ID is appended to the stored text; the earlier "3" is kept.
    EXPECT_EQ(engine::PlayerPrefs::GetString("TOPING"), "3,4");
    EXPECT_EQ(play.topingManager->_spawnedToping.size(), 1u);   // the unlock drops nothing
}

} // namespace

namespace {

class BuffetItemTest : public PlayFixture {};

// Action() does not act itself. It picks the work by idList and stores it with the item in
// onAction, to be run by a later call.
TEST_F(BuffetItemTest, AStepBindsTheActionOfItsKind) {
    Start();
    gm->SetGameMode(2);
    auto cup = std::make_shared<game::LevelBuffet>();
    cup->model = play.cups.at(1).cupTemplate;
    auto topping = std::make_shared<game::LevelBuffet>();
    topping->typeItem = game::TypeItem::Topping;
    topping->model = play.topingManager->_allTopings.at(2);
    EXPECT_FALSE(topping->isSpin());

    game::BuffetSO fresh;
    // 3 belongs to none of the lists that bind an action.
    fresh.idList = 3;
    fresh.Action(cup);
    EXPECT_FALSE(fresh.onAction);   // nothing bound on a fresh step

    // One step object is used for the three parts below, so a binding can carry over from one to
    // the next.
    game::BuffetSO step;
    step.idList = 0;
    step.Action(cup);
    // An ASSERT, because the next line calls what was bound.
    ASSERT_TRUE(step.onAction);
    step.onAction();
    h.Frame();
    ASSERT_NE(play.cupManager->CurrentCup(), nullptr);
    EXPECT_EQ(play.cupManager->CurrentCup()->transform().LocalScale(), play.cupManager->scaleCup);

    step.idList = 1;
    step.Action(topping);
    step.onAction();   // dropped directly, with its hidden copy for the drinking character
    EXPECT_EQ(play.topingManager->_spawnedToping.size(), 1u);
    EXPECT_EQ(play.buffet->listItem.size(), 1u);
    // Unlike a drop in play mode, a buffet topping is not saved for a refill and does not bring up
    // the finish button.
    EXPECT_TRUE(gm->savedToping.empty());
    EXPECT_FALSE(play.finishButton->gameObject().ActiveSelf());

    step.idList = 3;
    step.Action(cup);   // unknown list: the topping action stays bound
    step.onAction();
    // A second topping appears although a cup was passed last, so the earlier binding also kept
    // its own item.
    EXPECT_EQ(play.topingManager->_spawnedToping.size(), 2u);
}

} // namespace
