/*
 * Plays sounds through a SoundManager in a small test scene and checks the result from three
 * sides: the clips the audio system recorded, the sources the manager keeps in AudioS, and the
 * lines in the log. The fixture registers the audio system, creates the manager and runs one
 * frame, because a clip can be found only after that frame. Time moves only when a test runs
 * frames of 0.05 s, so a clip's end is reached by counting frames. The "SOUND" setting lives in
 * the PlayerPrefs store that the tests share, so the fixture closes that store before and after
 * each test.
 */
#include "game/audio/SoundManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/play/UIManager.h"

#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <thread>

using engine::PlayerPrefs;
using game::SoundManager;

namespace {

// The audio member is declared after h and is therefore destroyed before it. The destructor has to
// take it out of the engine first, or the engine would be left holding a pointer to a dead system.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() : h(0.05) {
        PlayerPrefs::Close();  // a fresh in-memory store: "SOUND" absent
        h.engine.AddSystem(&audio);
        manager = h.Create("SoundManager")->AddComponent<SoundManager>();
        h.Frame();  // creation and first frame: the clips of "Sound" are loaded
    }
    ~SoundManagerTest() override {
        h.engine.RemoveSystem(&audio);
        PlayerPrefs::Close();
    }
    // Flattens each record to one string, such as "water_pour loop", so that a single vector
    // comparison checks the order, the names and the loop flags together.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        for (const auto& p : audio.PlayedClips()) names.push_back(p.clip + (p.loop ? " loop" : ""));
        return names;
    }
    // Adds 1 for each source whose object is active. Empty references count as 0, and inactive
    // sources stay in AudioS without being counted.
    int ActiveSources() const {
        int n = 0;
        for (const auto& s : manager->AudioS) n += s && s->gameObject().ActiveSelf();
        return n;
    }

    testing_support::SceneHarness h;
    engine::AudioSystem audio;
    SoundManager* manager = nullptr;
};

// No frame runs between the three calls, so no clip can end and free its source. Each call
// therefore needs a source of its own, which gives three voices and three entries in AudioS.
TEST_F(SoundManagerTest, AHeadlessRunPlaysTheThreeClipsOfTheGame) {
    ASSERT_EQ(SoundManager::Instant(), manager);
    ASSERT_GE(manager->SoundFiles.size(), 3u) << h.log.Text();
    manager->PlaySound("water_pour", true);
    manager->PlaySound("human_swallow_gulp_drink", false);
    manager->PlaySound("btn_click", false);
    EXPECT_EQ(Played(), (std::vector<std::string>{"water_pour loop", "human_swallow_gulp_drink", "btn_click"}));
    for (const auto& p : audio.PlayedClips()) EXPECT_TRUE(p.mixed) << p.clip;  // the mixer really took them
    EXPECT_EQ(audio.Voices(), 3);
    EXPECT_EQ(manager->AudioS.size(), 3u);
    for (const auto& s : manager->AudioS) EXPECT_EQ(&s->transform().Parent()->gameObject(), &manager->gameObject());
    EXPECT_EQ(h.log.Count("", engine::LogLevel::Error), 0) << h.log.Text();
}

TEST_F(SoundManagerTest, TheFirstFrameLeavesDecodingTheClipsToAThreadOfTheirOwn) {
    // Converting the sounds to the device's format took a third of the game's first frame.
    ASSERT_GE(manager->SoundFiles.size(), 3u);
    // The fixture's frame ran on this same thread, so an equal id would mean that the frame did
    // the decoding itself. The length is checked too, so that a clip without any audio does not
    // pass.
    for (const auto& clip : manager->SoundFiles) {
        EXPECT_NE(clip->DecodedOn(), std::this_thread::get_id()) << clip->name();
        EXPECT_GT(clip->length(), 0.0f) << clip->name();
    }
}

TEST_F(SoundManagerTest, NamesCompareLowerCasedAndUnknownNamesLogTheirFailure) {
    manager->PlaySound("WATER_POUR", true);
    EXPECT_EQ(Played(), (std::vector<std::string>{"water_pour loop"}));
    EXPECT_TRUE(manager->isShowPlaying("Water_Pour"));
    EXPECT_FALSE(manager->isShowPlaying("btn_click"));

    // The error line keeps the caller's spelling, "Splash", although names are compared in lower
    // case. A failed lookup takes no source, so AudioS stays at one entry.
    manager->PlaySound("Splash", false);
    EXPECT_EQ(h.log.Count("Play sound Splash fail!", engine::LogLevel::Error), 1) << h.log.Text();
    EXPECT_EQ(audio.PlayedClips().size(), 1u);
    EXPECT_EQ(manager->AudioS.size(), 1u);

    manager->StopSound("WATER_pour");
    h.RunFrames(2);
    EXPECT_FALSE(manager->isShowPlaying("water_pour"));
    EXPECT_EQ(ActiveSources(), 0);
}

TEST_F(SoundManagerTest, OverlappingOneShotsTakeTwoSourcesAndTheFirstIsReusedAfter) {
    manager->PlaySound("btn_click", false);                 // 0.06 s
    manager->PlaySound("human_swallow_gulp_drink", false);  // 0.55 s
    ASSERT_EQ(manager->AudioS.size(), 2u);
    game::DestroySound* first = manager->AudioS[0].Get();
    game::DestroySound* second = manager->AudioS[1].Get();
    EXPECT_EQ(first->AudioName(), "btn_click");
    // Three frames make 0.15 s, past the click's 0.06 s but well short of the gulp's 0.55 s. The
    // ten frames that follow bring the total to 0.65 s, so the gulp has ended as well.
    h.RunFrames(3);  // the click is over and its source back in the pool
    EXPECT_FALSE(first->gameObject().ActiveSelf());
    EXPECT_TRUE(second->gameObject().ActiveSelf());
    h.RunFrames(10);  // the gulp too
    EXPECT_EQ(ActiveSources(), 0);

    // With both sources idle, the first one in AudioS is taken again and the list does not grow.
    manager->PlaySound("btn_click", false);
    EXPECT_EQ(manager->AudioS.size(), 2u);
    EXPECT_TRUE(first->gameObject().ActiveSelf());
    EXPECT_FALSE(second->gameObject().ActiveSelf());
    EXPECT_EQ(audio.PlayCount("btn_click"), 2);
}

TEST_F(SoundManagerTest, StopSoundStopsEveryMatchingLoopAndNothingElse) {
    manager->PlaySound("water_pour", true);
    manager->PlaySound("water_pour", true);
    manager->PlaySound("human_swallow_gulp_drink", false);
    h.RunFrames(100);  // 5 s: the loops play on, the gulp has ended
    EXPECT_EQ(ActiveSources(), 2);
    manager->StopSound("btn_click");  // not playing: nothing happens
    EXPECT_EQ(ActiveSources(), 2);
    manager->StopSound("water_pour");
    h.RunFrames(2);
    EXPECT_EQ(ActiveSources(), 0);
    EXPECT_EQ(audio.Voices(), 0);
    // Stopped sources are deactivated, not removed, so all three remain available for later
    // sounds.
    EXPECT_EQ(manager->AudioS.size(), 3u);
}

TEST_F(SoundManagerTest, MutingWhileThePourLoopsLeavesItPlayingUntilTheValveIsReleased) {
    manager->PlaySound("water_pour", true);
    PlayerPrefs::SetInt("SOUND", 0);
    // Clearing the log here makes the zero below cover just the two muted calls.
    h.log.Clear();
    manager->PlaySound("btn_click", false);
    manager->PlaySound("no_such_sound", false);  // muted: not even the failure is logged
    EXPECT_EQ(h.log.Lines().size(), 0u) << h.log.Text();
    h.RunFrames(60);
    EXPECT_TRUE(manager->isShowPlaying("water_pour"));
    EXPECT_EQ(Played(), (std::vector<std::string>{"water_pour loop"}));
    manager->StopSound("water_pour");
    h.RunFrames(2);
    EXPECT_FALSE(manager->isShowPlaying("water_pour"));
}

// A value other than 0 counts as sound on, here 2. The first tap on the sound button turns 2 into
// 1, which still plays, and only the second tap mutes. The play count therefore goes 1, 2 and then
// stays at 2.
TEST_F(SoundManagerTest, ASoundSettingOfTwoPlaysAndTheFirstTapStoresOne) {
    PlayerPrefs::SetInt("SOUND", 2);
    manager->PlaySound("btn_click", false);
    EXPECT_EQ(audio.PlayCount("btn_click"), 1);
    auto* ui = h.Create("UIManager")->AddComponent<game::UIManager>();
    h.Frame();
    ui->Sound(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("SOUND", -1), 1);
    manager->PlaySound("btn_click", false);
    EXPECT_EQ(audio.PlayCount("btn_click"), 2);
    ui->Sound(nullptr);  // now muted
    manager->PlaySound("btn_click", false);
    EXPECT_EQ(audio.PlayCount("btn_click"), 2);
}

// Builds its own harness, because the fixture has already run the first frame by the time a test
// body starts.
TEST(SoundManagerEarlyTest, APlaySoundBeforeTheFirstFrameFindsNoClip) {
    testing_support::SceneHarness h;
    engine::PlayerPrefs::Close();
    auto* manager = h.Create("SoundManager")->AddComponent<SoundManager>();
    manager->PlaySound("btn_click", false);
    EXPECT_EQ(h.log.Count("Play sound btn_click fail!", engine::LogLevel::Error), 1) << h.log.Text();
    // A template without a DestroySound: an error line, nothing plays, nothing is pooled.
    h.Frame();
    manager->Audio_Template = h.engine.templates().CreateGameObject("bare");
    manager->PlaySound("btn_click", false);
    EXPECT_TRUE(manager->AudioS.empty());
    EXPECT_EQ(h.log.Count("Audio_Template", engine::LogLevel::Error), 1) << h.log.Text();
}

} // namespace
