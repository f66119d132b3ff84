// The screens of the game as a player meets them, each driven by an input script on the real
// game scene: the three modes of the home screen (Drink mode preparing the drink by itself), the
// settings screen (mute, the language kept over a restart), the rating popup after the levels of
// "Level_Rate", the forced update, and the way out of every screen by its control and by the back
// key (Escape). Captures are left in tiltandsip-screens-run/ in the temporary folder.
#include "GameRun.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "framework/core/ZOLT3rdLib.h"
#include "game/items/CupItemBtn.h"
#include "game/items/CupManager.h"
#include "game/items/TopingManager.h"
#include "game/menus/MenuSelection.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/play/CameraRenderer.h"
#include "game/play/DeviceCamera.h"
#include "game/play/GameManager.h"
#include "game/content/LevelData.h"
#include "game/scene/PlayScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each run below passes this one folder as its capture folder, while its data folder comes from
// the run's own name. Captures from all the tests therefore land side by side, so a new capture
// needs a file name that no other test uses.
const auto kCaptures = std::filesystem::temp_directory_path() / "tiltandsip-screens-run";

/// The records of a JSON-lines file of the run.
std::vector<nlohmann::json> Records(const app_test::GameRun& run, const char* file) {
    // The file is read from its start on each call, so the result holds whatever the run has
    // written up to the current script time. A file that does not exist yet gives an empty list.
    std::vector<nlohmann::json> records;
    std::ifstream in(run.dir() / file);
    // With exceptions turned off, parse returns a discarded value for a line that is not valid
    // JSON. Such a line is skipped, and the lines after it still count.
    for (std::string line; std::getline(in, line);)
        if (auto r = nlohmann::json::parse(line, nullptr, false); !r.is_discarded()) records.push_back(r);
    return records;
}

/// Ad records of `format` and `op` between the script times `from` and `to`.
int AdRecords(const app_test::GameRun& run, const std::string& format, const std::string& op, double from = 0,
              double to = 1e9) {
    // The window takes in `from` and leaves out `to`, so two windows that meet at one time never
    // count a record twice. An absent field reads as "" or 0, so an empty `format` matches records
    // that carry no format.
    int n = 0;
    for (const auto& r : Records(run, "ads.jsonl"))
        if (r.value("format", "") == format && r.value("op", "") == op && r.value("t", 0.0) >= from &&
            r.value("t", 0.0) < to)
            ++n;
    return n;
}

// The result is null when the scene has no such object, and Showing and LabelOf rely on that. The
// pointer belongs to the scene, so look the object up again after a Restart.
engine::GameObject* Find(app_test::GameRun& run, const std::string& name) {
    return run.shell().engine().scene().Find(name);
}

// False means either that the object does not exist or that it, or a parent of it, is inactive. A
// check for false therefore does not tell a hidden screen from one that was never built.
bool Showing(app_test::GameRun& run, const std::string& name) {
    auto* g = Find(run, name);
    return g && g->ActiveInHierarchy();
}

/// The text of the label of the control `name`.
std::string LabelOf(app_test::GameRun& run, const std::string& name) {
    // A missing control and a control without a Text both give the placeholder, so a comparison
    // fails with readable words instead of following a null pointer.
    auto* g = Find(run, name);
    auto* text = g ? g->GetComponentInChildren<engine::Text>(true) : nullptr;
    return text ? text->GetText() : std::string("(no label)");
}

/// The topping buttons showing on the play screen.
std::vector<std::string> ToppingButtons() {
    // The names come in child order, so a comparison with a fixed list depends on that order too.
    // Only the button's own active flag counts, not its parents', and the list is empty while
    // there is no topping manager or button container.
    std::vector<std::string> names;
    auto* toppings = game::TopingManager::Instant();
    if (!toppings || !toppings->_UITopingManager) return names;
    for (auto* child : toppings->_UITopingManager->transform().Children())
        if (child->gameObject().ActiveSelf()) names.push_back(child->gameObject().name);
    return names;
}

// Counts the plays of `clip` from the script time `from` on, with no upper bound, so the answer
// depends on how far the run has gone. Each comparison adds 0 or 1, and without an audio system
// the count is 0.
int PlaysAfter(app_test::GameRun& run, const std::string& clip, double from) {
    auto* audio = run.shell().engine().GetSystem<engine::AudioSystem>();
    int n = 0;
    if (audio)
        for (const auto& p : audio->PlayedClips()) n += p.clip == clip && p.time >= from;
    return n;
}

// The checks below stop the clock between two script entries, a little after the tap whose effect
// they look at and before the next one changes it. Move a script time and the matching RunUntil
// has to move with it.
TEST(GameScreensRunTest, PlayAndDrinkModesFromTheHomeScreen) {
    // Play mode offers every topping; Drink mode, chosen once the mode-switch interstitial may
    // show again (20 s after loading), shows it, then pours the drink and drops its own
    // toppings by itself.
    app_test::GameRun run("tiltandsip-screens-run/modes", R"(
5.4   tap  492,912    # the app-open ad after loading
5.6   tap  "Play"
6.2   tap  "Drink 0"
7.5   tap  "PlayHome"
8.0   tap  "MenuHome"
27.0  tap  "Drink"
28.0  tap  492,912    # the mode-switch interstitial
28.5  tap  "Drink 0"
)",
                          R"({"TOPING": "0,1,2,3,4", "Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);
    // The loading screen: its bar, the percentage and the version, gone once loading is done.
    run.RunUntil(2.5);
    ASSERT_TRUE(Showing(run, "LoadingBar"));
    const std::string percent = LabelOf(run, "LoadingPercent");
    // Loading must be under way and not yet at its start. "45%" would pass; "0%", a bare "%" and
    // LabelOf's "(no label)" all fail.
    EXPECT_TRUE(percent.size() >= 2 && percent.back() == '%' && percent != "0%") << percent;
    EXPECT_NE(LabelOf(run, "Version").find(run.shell().app().Version()), std::string::npos);
    EXPECT_FALSE(run.Capture("loading.png").empty());
    // This falls between the tap at 5.4 that closes the app-open ad and the tap on Play at 5.6,
    // the only moment when the home screen is clear of both.
    run.RunUntil(5.5);
    EXPECT_FALSE(Showing(run, "HomeLoading"));
    for (const char* control : {"Play", "Drink", "Buffet", "HomeSettings"})
        EXPECT_TRUE(Showing(run, control)) << control << " on the home screen";
    EXPECT_FALSE(run.Capture("home.png").empty());

    // The level has been on since the tap at 6.2, and the script leaves it at 7.5. What shows here
    // is the Play mode layout, which the single topping button of Drink mode is set against later.
    run.RunUntil(7.0);
    EXPECT_EQ(gm->GameMode(), game::GameMode::Play);
    const size_t catalogue = ToppingButtons().size();
    EXPECT_GT(catalogue, 1u) << "one button per topping of the catalogue";
    EXPECT_FALSE(gm->isSpawningWater()) << "nothing pours by itself in Play mode";
    EXPECT_EQ(AdRecords(run, "interstitial", "show"), 0) << "no mode-switch interstitial within 20 s of loading";

    // The tap on Drink was at 27.0 and the ad is closed at 28.0, so the ad is still up here. The
    // mode has already changed beneath it.
    run.RunUntil(27.9);
    EXPECT_EQ(gm->GameMode(), game::GameMode::Drink);
    EXPECT_EQ(AdRecords(run, "interstitial", "show", 26.9, 27.9), 1) << "the mode-switch interstitial";
    // Half a second after the tap on the drink at 28.5, the automatic pour of 1.5 s is still
    // running. It ends at about 30.0, which is why the check at 31.0 expects no flow.
    run.RunUntil(29.0);
    EXPECT_TRUE(gm->isSpawningWater()) << "the valve opens by itself";
    const std::vector<std::string> own = {"Topping 0"};
    EXPECT_EQ(ToppingButtons(), own) << "only the drink's own toppings";
    EXPECT_GE(PlaysAfter(run, "water_pour", 28.5), 1);
    run.RunUntil(31.0);
    EXPECT_FALSE(gm->isSpawningWater()) << "the automatic pour ends after 1.5 s";
    // Three more seconds give the topping time to fall after the pour. The playing state and the
    // Finish control are then reached without a single tap since the drink was chosen.
    run.RunUntil(34.0);
    EXPECT_EQ(gm->_gameState, game::GameState::Playing) << "the drink's topping dropped and landed by itself";
    EXPECT_TRUE(Showing(run, "Finish"));
    EXPECT_FALSE(run.Capture("drink-mode.png").empty());
}

// One run plays all three drinks, so each pour starts in a scene the previous drink has used.
// Liquid left over from an earlier level would turn up in the count of particles outside the cup
// or of a foreign colour.
TEST(GameScreensRunTest, DrinkModePoursEveryColourOfTheDrinkIntoTheCup) {
    // Drinks of one, two and four colours in Drink mode, each started from the drink menu:
    // once the automatic pour is over, every colour of the drink stands in the cup, about as
    // much as its valve poured in its share of the 1.5 s.
    app_test::GameRun run("tiltandsip-screens-run/drink-pour", R"(
5.4   tap  492,912
5.6   tap  "Drink"
6.2   tap  "Drink 0"
10.5  tap  "PlayHome"
11.0  tap  "Drink 3"
15.3  tap  "PlayHome"
15.8  drag 432,480 108,480 0.2   # the menu's third page
16.6  drag 432,480 108,480 0.2
17.6  tap  "Drink 16"
)",
                          R"({"DRINK": "3", "Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);
    // `tap` repeats the script time at which the drink's tile is tapped, and `drink` and `colours`
    // are the level expected from that tap. Change the script and these have to follow.
    struct Case {
        double tap;
        int drink;
        size_t colours;
    };
    for (const Case c : {Case{6.2, 0, 1}, Case{11.0, 3, 2}, Case{17.6, 16, 4}}) {
        SCOPED_TRACE("drink " + std::to_string(c.drink));
        // The check has to come before the script leaves the level. Drink 0 is tapped at 6.2 and
        // looked at by 9.7, ahead of PlayHome at 10.5; drink 3 is tapped at 11.0 and looked at by
        // 14.5, ahead of 15.3.
        run.RunUntil(c.tap + 3.5);   // the pour (1.5 s) and the liquid settled
        ASSERT_EQ(gm->GameMode(), game::GameMode::Drink);
        // If a drag or a tap missed its tile, the counts below would be taken from the wrong
        // drink. Stopping here names the real cause.
        ASSERT_TRUE(gm->_currentData && gm->_currentData->ID == c.drink) << "the drink's level is on";
        // The reference points into the current level's data, so it is taken anew for each drink
        // and must not be kept across the next RunUntil.
        const auto& colours = gm->_currentData->Colors;
        ASSERT_EQ(colours.size(), c.colours);
        EXPECT_FALSE(gm->isSpawningWater()) << "the automatic pour is over";
        // The cup stands on its floor at x = 0; its inside is at most 6.6 wide and 9.4 high.
        std::vector<int> inCup(colours.size(), 0);
        int elsewhere = 0;
        // Inactive particles are not part of the liquid on show and are left out of both counts.
        for (auto* p : gm->_waterSpawner->Particles()) {
            if (!p->gameObject().ActiveSelf()) continue;
            const glm::vec3 at = p->transform().Position();
            const bool inside = std::fabs(at.x) < 3.3f && at.y > game::PlayScene::kCupFloorY &&
                                at.y < game::PlayScene::kCupFloorY + 9.4f;
            // Colours are compared exactly, and the first equal entry wins. The count per colour
            // therefore needs a drink whose colours all differ, and a particle of a blended or
            // foreign colour counts as elsewhere even when it lies inside the cup.
            const auto k = std::find(colours.begin(), colours.end(), p->Color());
            if (inside && k != colours.end()) ++inCup[static_cast<size_t>(k - colours.begin())];
            else ++elsewhere;
        }
        // Each valve pours 1.5 s / n at the spawner's rate: most of that stands in the cup.
        const auto& spawner = *gm->_waterSpawner;
        // The spawner gives `amount` times `rate` particles a second, and the valves share the 1.5
        // s. With four colours each valve runs 0.375 s; if the spawner gave 100 a second, that
        // would be 37.5 particles per colour, of which at least 30 must stand in the cup.
        const float poured = static_cast<float>(spawner.amount) * spawner.rate * 1.5f / static_cast<float>(colours.size());
        // The total starts from the strays and gains each colour's count in the loop, so it ends
        // as the number of active particles.
        int total = elsewhere;
        for (size_t k = 0; k < colours.size(); ++k) {
            EXPECT_GE(inCup[k], 0.8f * poured) << "colour " << k << " of " << colours.size() << " in the cup";
            total += inCup[k];
        }
        // One particle in twenty may be a stray, rounded down: 399 particles allow 19. With fewer
        // than 20 in all, not even one is allowed.
        EXPECT_LE(elsewhere, total / 20) << "nothing poured beside the cup";
        EXPECT_FALSE(run.Capture("drink-mode-" + std::to_string(c.drink) + ".png").empty());
    }
}

// The second finger matters here. Finger 0 stays down until 11.0, so at the check at 9.8 no
// release has happened, and the flow can only have ended because the valve was hidden.
TEST(GameScreensRunTest, AHeldValveHiddenByFinishStopsPouring) {
    // One finger holds the valve, another taps Finish: the valves go with the level's controls,
    // and the one still held stops its flow and its sound.
    app_test::GameRun run("tiltandsip-screens-run/held-valve", R"(
5.4   tap    492,912
5.6   tap    "Play"
6.2   tap    "Drink 0"
7.0   tap    "Topping 0"
8.5   finger 0 down "Valve 0"
9.5   finger 1 down "Finish"
9.6   finger 1 up
11.0  finger 0 up
)",
                          R"({"TOPING": "0,1,2,3,4", "Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);
    // Both conditions are needed before Finish is pressed at 9.5. Without a running flow, or
    // without the control to press, the checks after it would say nothing about hiding a held
    // valve.
    run.RunUntil(9.4);
    ASSERT_TRUE(gm->isSpawningWater()) << "the held valve pours";
    ASSERT_TRUE(Showing(run, "Finish"));
    run.RunUntil(9.8);
    EXPECT_FALSE(gm->canvaValve->ActiveSelf()) << "Finish hid the valves";
    EXPECT_FALSE(gm->isSpawningWater()) << "a hidden valve pours nothing, though the finger is still on it";
    auto* audio = run.shell().engine().GetSystem<engine::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // Other sources may well be playing at this moment, so a source counts only when its clip is
    // the pour sound. Sources without a clip are passed over.
    bool sounding = false;
    for (auto* source : run.shell().engine().scene().FindObjectsOfType<engine::AudioSource>())
        sounding = sounding || (source->isPlaying() && source->clip && source->clip->name() == "water_pour");
    EXPECT_FALSE(sounding) << "and its pour sound stops";
}

TEST(GameScreensRunTest, MuteStopsLaterSoundsAndTheLanguageHoldsOverARestart) {
    app_test::GameRun run("tiltandsip-screens-run/settings", R"(
5.4   tap  492,912
5.6   tap  "HomeSettings"
6.0   tap  "SoundToggle"
6.4   tap  "Lang SP"
6.8   tap  "SettingsClose"
7.2   tap  "Play"
7.8   tap  "Drink 0"
8.6   hold "Valve 0" 1.5
)",
                          R"({"Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    run.RunUntil(5.9);
    EXPECT_TRUE(Showing(run, "SettingsScreen"));
    EXPECT_EQ(LabelOf(run, "Play"), "Play");
    // The sound was switched off at 6.0 and the language at 6.4, and the settings screen closes at
    // 6.8. At 6.6 the settings labels can still be read together with those of the home screen
    // below.
    run.RunUntil(6.6);
    EXPECT_EQ(LabelOf(run, "Play"), "Jugar") << "the home screen beneath too";
    // The defaults given here, 1 for the sound and -1 for the language, differ from the expected
    // values. A key that was never stored therefore fails the check.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SOUND", 1), 0) << "muted";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LAN", -1), 3) << "Spanish, stored at once";
    EXPECT_EQ(LabelOf(run, "SettingsTitle"), "Ajustes") << "the switch shows at once";
    EXPECT_EQ(LabelOf(run, "SoundToggleLabel"), "Sonido");
    EXPECT_FALSE(run.Capture("settings-sp.png").empty());
    run.RunUntil(10.5);
    EXPECT_FALSE(Showing(run, "SettingsScreen"));
    // Counting starts at 6.1, after the tap on the toggle itself, because clicks made before the
    // mute may have sounded. By 10.5 the hold on the valve, from 8.6 to 10.1, is over and has to
    // have stayed silent.
    EXPECT_EQ(PlaysAfter(run, "water_pour", 6.1), 0) << "no pour sound while muted";
    EXPECT_EQ(PlaysAfter(run, "btn_click", 6.1), 0) << "no click sound while muted";

    // Sound back on after a restart: the language is still Spanish, and sounds play again.
    ASSERT_TRUE(run.Restart(R"(
5.4   tap  492,912
5.6   tap  "HomeSettings"
6.0   tap  "SoundToggle"
6.4   tap  "SettingsClose"
7.2   tap  "Play"
7.8   tap  "Drink 0"
8.6   hold "Valve 0" 1.5
)"));
    // The restart plays the new script from its start, so script times begin again and 5.5 is a
    // moment of the second run. Objects looked up before the restart are gone; LabelOf finds its
    // label anew.
    run.RunUntil(5.5);
    EXPECT_EQ(LabelOf(run, "Play"), "Jugar") << "the language holds after a restart";
    EXPECT_EQ(LabelOf(run, "Drink"), "Beber");
    run.RunUntil(10.5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SOUND", 1), 1);
    // The valve is held at 8.6 in this script as in the first one, so the same action that was
    // silent while muted now has to sound.
    EXPECT_GE(PlaysAfter(run, "water_pour", 8.5), 1) << "the pour sounds again";
}

// English comes last on purpose for the check: its labels have to come back after three other
// languages, so each of the four steps needs a real change of the text on show.
TEST(GameScreensRunTest, EveryLanguageChangesTheLabels) {
    // A label of each kind (home, menu, settings) in each language; Hindi in Devanagari.
    app_test::GameRun run("tiltandsip-screens-run/languages", R"(
5.4   tap  492,912
5.6   tap  "HomeSettings"
6.0   tap  "Lang PO"
7.0   tap  "Lang HI"
8.0   tap  "Lang SP"
9.0   tap  "Lang EN"
)",
                          R"({"Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    // `at` lies half a second after the tap on that language, and the three words are the labels
    // expected for one control on the home screen, the settings title and the sound switch.
    struct Case {
        double at;
        const char* code;
        const char* play;
        const char* settings;
        const char* sound;
    };
    for (const Case& c : {Case{6.5, "PO", "Jogar", "Configurações", "Som"}, Case{7.5, "HI", "खेलें", "सेटिंग्स", "ध्वनि"},
                          Case{8.5, "SP", "Jugar", "Ajustes", "Sonido"}, Case{9.5, "EN", "Play", "Settings", "Sound"}}) {
        run.RunUntil(c.at);
        EXPECT_EQ(LabelOf(run, "Play"), c.play) << c.code;
        EXPECT_EQ(LabelOf(run, "SettingsTitle"), c.settings) << c.code;
        EXPECT_EQ(LabelOf(run, "SoundToggleLabel"), c.sound) << c.code;
        EXPECT_FALSE(run.Capture(std::string("settings-") + c.code + ".png").empty());
    }
    // The log is collected over the whole run, so one question at the end covers all four
    // languages.
    EXPECT_FALSE(run.log.Contains("the label shows its key")) << "every label of these screens is translated";
}

TEST(GameScreensRunTest, RatingAfterTheLevelsOfLevelRateFiveStarsReviewNeverAgain) {
    app_test::GameRun run("tiltandsip-screens-run/rating", R"(
5.4   tap  492,912
5.6   tap  "Play"
6.2   tap  "Drink 0"
7.0   tap  "PlayHome"
8.0   tap  "Star 5"
8.4   tap  "RateSubmit"
10.0  tap  "Drink 0"
11.0  tap  "PlayHome"
)",
                          R"({"Level_Rate": "1,2", "Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    // The level is still being played here and is left at 7.0. The popup belongs to leaving a
    // level, so it must not be up yet.
    run.RunUntil(6.9);
    EXPECT_FALSE(Showing(run, "RatePopup"));
    run.RunUntil(7.9);
    EXPECT_TRUE(Showing(run, "RatePopup")) << "after the first level, as Level_Rate says";
    EXPECT_FALSE(Showing(run, "RateNoThanks")) << "no-thanks comes after its delay";
    EXPECT_FALSE(run.Capture("rate.png").empty());
    // By now "Star 5" at 8.0 and "RateSubmit" at 8.4 have been tapped, and the next level starts
    // only at 10.0. The popup's closing is therefore the work of the submit and not of a new
    // level.
    run.RunUntil(9.9);
    EXPECT_FALSE(Showing(run, "RatePopup"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RATE", 0), 1);
    EXPECT_TRUE(run.log.Contains("RequestReviews-----6")) << "five stars launch the in-app review";
    // The second level was left at 11.0. The first popup came within 0.9 s of leaving its level,
    // so a second one would be up by now.
    run.RunUntil(12.0);
    EXPECT_FALSE(Showing(run, "RatePopup")) << "never again after rating, though Level_Rate lists level 2";
}

TEST(GameScreensRunTest, ForceUpdateOpensTheStoreAndQuitsOnRefuseWhenForced) {
    // `force` goes into the remote rule, and `quits` is whether refusing the update should ask the
    // app to quit.
    struct Case {
        bool force;
        bool quits;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.force ? "forced" : "not forced");
        // The rule is JSON held inside a JSON string. The raw literal keeps its backslashes, so
        // the outer document reads {"FORCE_UPDATE": "{\"version\": ...}"}, and parsing it gives
        // the plain text {"version": "9.9.9", "force": true}. Without the backslashes the inner
        // quotes would end the string early.
        const std::string rule = std::string(R"({\"version\": \"9.9.9\", \"force\": )") + (c.force ? "true" : "false") + "}";
        // Each case has a data folder of its own, so preferences stored by the forced run cannot
        // reach the other one.
        app_test::GameRun run(std::string("tiltandsip-screens-run/update-") + (c.force ? "forced" : "free"), R"(
5.4   tap  492,912
5.6   tap  "ForceUpdateYes"
6.0   tap  "ForceUpdateNo"
)",
                              "{\"FORCE_UPDATE\": \"" + rule + "\"}", kCaptures);
        ASSERT_TRUE(run.Start());
        run.RunUntil(5.5);
        EXPECT_TRUE(Showing(run, "ForceUpdatePopup"));
        if (c.force) {
            EXPECT_FALSE(run.Capture("force-update.png").empty());
        }
        // This lies between the two taps, at 5.6 on Yes and at 6.0 on No. Agreeing opens the store
        // but must not quit the app.
        run.RunUntil(5.9);
        const auto& urls = run.shell().app().OpenedURLs();
        // The test stops here when no address was opened, because calling back() on an empty list
        // is undefined.
        ASSERT_FALSE(urls.empty());
        EXPECT_EQ(urls.back(), "market://details?id=" + run.shell().app().PackageId());
        EXPECT_FALSE(run.shell().app().QuitRequested());
        run.RunUntil(6.3);
        // The refusal at 6.0 closes the popup in both cases, but only the forced rule also asks
        // the app to quit.
        EXPECT_EQ(run.shell().app().QuitRequested(), c.quits);
        EXPECT_FALSE(Showing(run, "ForceUpdatePopup"));
    }
}

// One long run walks through the screens in order, so each step starts from the screen the step
// before left behind. A failure early on usually brings the later ones with it, so read the first
// one first.
TEST(GameScreensRunTest, EveryScreenIsLeftByItsControlAndByTheBackKey) {
    // The drinking phase left during its title, and a level left for the menu: nothing of the
    // level (title, shake prompt) shows or fires afterwards; only the collapsible banner, whose
    // timer runs on from the first level, comes back in the menu.
    app_test::GameRun run("tiltandsip-screens-run/leaving", R"(
5.4   tap  492,912
5.6   tap  "HomeSettings"
6.0   key  Escape          # settings over home
6.4   tap  "Play"
7.0   key  Escape          # drink menu
7.4   tap  "Play"
7.8   tap  "Drink 0"
8.4   tap  "Topping 0"
11.0  tap  "PlaySettings"
11.4  tap  "SettingsClose"
11.8  tap  "Finish"
13.0  key  Escape          # the drinking phase, during its title
14.0  tap  "Drink 0"
14.6  key  Escape          # the level before a topping landed
15.2  key  Escape          # drink menu to home
15.6  tap  "Buffet"
16.4  key  Escape          # buffet
30.0  tap  "Play"          # the mode-switch interstitial comes up
31.0  key  Escape          # closes the ad, nothing beneath it
31.4  tap  "Drink 0"
32.0  tap  "PlayHome"
32.6  tap  "MenuHome"
60.0  key  Escape          # home: the app leaves
)",
                          R"({"TOPING": "0,1,2,3,4", "Time_Inter": "1000", "ads_collapsible": "10"})", kCaptures);
    ASSERT_TRUE(run.Start());
    // This pointer and the menu's are kept for the whole test, which holds because the run is
    // never restarted.
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);
    auto* menu = game::MenuSelection::Instant();
    ASSERT_NE(menu, nullptr);
    run.RunUntil(5.9);
    EXPECT_TRUE(Showing(run, "SettingsScreen"));
    run.RunUntil(6.3);
    EXPECT_FALSE(Showing(run, "SettingsScreen"));
    EXPECT_TRUE(Showing(run, "HomeControls")) << "settings closed over the home screen";
    run.RunUntil(6.9);
    EXPECT_TRUE(menu->gameObject().ActiveSelf());
    run.RunUntil(7.3);
    EXPECT_FALSE(menu->gameObject().ActiveSelf());
    EXPECT_TRUE(Showing(run, "HomeControls")) << "Escape in the drink menu goes home";

    // The settings were opened over the level at 11.0 and are closed at 11.4. Both the screen and
    // the level beneath are looked at in between.
    run.RunUntil(11.3);
    EXPECT_TRUE(Showing(run, "SettingsScreen")) << "settings over the level";
    EXPECT_TRUE(gm->CanvasGame()->ActiveSelf()) << "the level goes on beneath";
    // Finish was tapped at 11.8, so the drinking phase is showing its title, and Escape at 13.0
    // comes before that title is over.
    run.RunUntil(12.9);
    EXPECT_TRUE(Showing(run, "DrinkTitle"));
    EXPECT_FALSE(run.Capture("title.png").empty());
    run.RunUntil(13.5);
    EXPECT_TRUE(menu->gameObject().ActiveSelf()) << "Escape while drinking returns to the menu";
    EXPECT_FALSE(Showing(run, "DrinkTitle"));
    EXPECT_FALSE(gm->CanvasGame()->ActiveSelf());
    EXPECT_FALSE(gm->ButtonBack->ActiveSelf()) << "the back control";   // (the boba cup has a "Back" print)
    auto* cup = game::CupManager::Instant()->CurrentCup();
    ASSERT_NE(cup, nullptr) << "BackMenu keeps the cup in place";
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the cup's name begins with the name of the level's cup. Anything added after it in the
    // placed cup's name does not matter.
    EXPECT_EQ(cup->name.rfind(gm->_currentData->Cup->name, 0), 0u) << "the level's own cup";
    EXPECT_FALSE(run.Capture("menu-after-back.png").empty());   // the opaque menu over it

    run.RunUntil(14.5);
    EXPECT_TRUE(gm->CanvasGame()->ActiveSelf());
    EXPECT_TRUE(Showing(run, "PlayHome")) << "a way out before any topping lands";
    run.RunUntil(15.1);
    EXPECT_TRUE(menu->gameObject().ActiveSelf());
    EXPECT_FALSE(gm->CanvasGame()->ActiveSelf());
    run.RunUntil(15.5);
    EXPECT_TRUE(Showing(run, "HomeControls"));
    run.RunUntil(16.3);
    EXPECT_EQ(gm->GameMode(), game::GameMode::Buffet);
    // Escape was pressed at 16.4. Besides bringing back the home controls it has to put the mode
    // back to Play, or the next level would start in buffet mode.
    run.RunUntil(17.0);
    EXPECT_TRUE(Showing(run, "HomeControls")) << "Escape leaves buffet mode for home";
    EXPECT_EQ(gm->GameMode(), game::GameMode::Play);
    // A title lasts 4 s, so the one begun at 11.8 would have ended at about 15.8. At 17.0 that
    // moment is past, and a timer that had outlived the level would have started the drinking by
    // now.
    EXPECT_FALSE(gm->isStartDrink) << "the title left at 13 s never started drinking";
    EXPECT_FALSE(Showing(run, "ShakePrompt"));
    EXPECT_FALSE(run.log.Contains("vorn ok show titl"));

    // The tap on Play at 30.0 brought up the ad and opened the menu beneath it. One Escape at 31.0
    // must be used up by the ad alone; passed on to the menu, it would lead back to the home
    // screen.
    run.RunUntil(31.3);
    EXPECT_EQ(AdRecords(run, "interstitial", "close", 30.9, 31.3), 1) << "Escape closes the full-screen ad";
    EXPECT_TRUE(menu->gameObject().ActiveSelf()) << "and leaves the menu beneath alone";
    // A level left for the menu: BackMenu takes the level's banner down, and with the delay
    // (10 s) long past, the collapsible banner is up again in the menu the next frame; it stays
    // the only one until a level is left again.
    run.RunUntil(32.5);
    EXPECT_TRUE(menu->gameObject().ActiveSelf());
    // The window opens just before PlayHome at 32.0 and ends before MenuHome at 32.6, so both
    // banner records belong to leaving the level.
    EXPECT_EQ(AdRecords(run, "banner_view", "destroy", 31.9, 32.5), 1) << "BackMenu destroys the banner";
    EXPECT_EQ(AdRecords(run, "banner_view", "load", 31.9, 32.5), 1) << "the collapsible banner in the menu";
    // No input comes between 32.6 and 60.0. That is more than twice the banner's delay of 10 s, so
    // a timer that started over would have loaded another banner within this stretch.
    run.RunUntil(59.0);
    EXPECT_EQ(AdRecords(run, "banner_view", "load", 32.5, 59.0), 0);
    EXPECT_FALSE(Showing(run, "ShakePrompt"));
    EXPECT_FALSE(Showing(run, "DrinkTitle"));
    // Checked just before the last Escape, so the quit request found at 60.5 can come only from
    // that key press on the home screen.
    EXPECT_FALSE(run.shell().app().QuitRequested());
    run.RunUntil(60.5);
    EXPECT_TRUE(run.shell().app().QuitRequested()) << "Escape on the home screen leaves the app";
    EXPECT_TRUE(run.log.Contains("Back key: leaving HomeControls"));
}

TEST(GameScreensRunTest, DeveloperModeFromTheServicesFileOpensTheDebuggerAndTheNoticePanel) {
    // Four fingers: two across the top, one at the bottom right, the fourth tapping five times.
    const char* script = R"(
5.4   tap    492,912
5.6   finger 0 down 5,955
5.6   finger 1 down 535,955
5.6   finger 2 down 535,5
6.0   finger 3 down 270,880
6.2   finger 3 up
6.4   finger 3 down 270,880
6.6   finger 3 up
6.8   finger 3 down 270,880
7.0   finger 3 up
7.2   finger 3 down 270,880
7.4   finger 3 up
7.6   finger 3 down 270,880
7.8   finger 3 up
8.0   finger 0 up
8.0   finger 1 up
8.0   finger 2 up
)";
    // Both runs play the same gesture. The second shows that without the services entry the
    // fingers open nothing, so the first result comes from the setting and not from the gesture
    // alone.
    for (const bool developer : {true, false}) {
        SCOPED_TRACE(developer ? "developer" : "player");
        app_test::GameRun run(std::string("tiltandsip-screens-run/dev-") + (developer ? "on" : "off"), script,
                              R"({"Time_Inter": "1000"})", kCaptures);
        // The entry has to be merged before Start.
        if (developer) run.AddServices({{"game", {{"developer", true}}}});
        ASSERT_TRUE(run.Start());
        // The fifth tap of the fourth finger ends at 7.8 and the other three fingers lift at 8.0,
        // so the whole gesture is over.
        run.RunUntil(9.0);
        auto* gm = game::GameManager::Instant();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(ZOLT::ZOLT3rdLib::Instant()->_isShowDebug, developer);
        EXPECT_EQ(gm->debug_ads_break->gameObject().ActiveSelf(), developer) << "the ad-break read-out";
        EXPECT_EQ(Showing(run, "NoticePanel"), developer) << "the gesture opens the notice panel";
        // The empty format matches the debugger's record, which carries no ad format. Only the
        // operation picks it out.
        EXPECT_EQ(AdRecords(run, "", "debugger"), developer ? 1 : 0) << "and the mediation debugger";
        if (developer) {
            EXPECT_FALSE(run.Capture("notice-panel.png").empty());
        }
    }
}

/// A phone's rear camera: a picture that plays and stops.
struct RearCamera : game::DeviceCamera::Backend {
    struct Picture : game::DeviceCameraTexture {
        bool playing = false;
        void Play() override { playing = true; }
        void Stop() override { playing = false; }
        bool isPlaying() const override { return playing; }
        int width() const override { return 640; }
        int height() const override { return 480; }
        int videoRotationAngle() const override { return 0; }
        std::shared_ptr<engine::Texture> texture() const override { return nullptr; }
    };
    std::vector<game::DeviceCameraInfo> Devices() override { return {{"rear", false}}; }
    // The requested device and size are ignored. Each call hands out a new picture that is not
    // playing until Play is called on it.
    std::shared_ptr<game::DeviceCameraTexture> Open(const std::string&, int, int) override {
        return std::make_shared<Picture>();
    }
};

/// The picture the play screen's camera control shows.
std::string CameraIcon(app_test::GameRun& run) {
    // A missing control, one without an image and an image without a sprite all give "(none)",
    // which matches neither of the two expected sprite names.
    auto* control = Find(run, "PlayCamera");
    auto* image = control ? control->GetComponent<engine::Image>() : nullptr;
    return image && image->sprite ? image->sprite->name() : std::string("(none)");
}

TEST(GameScreensRunTest, TheCameraControlShowsWhetherTheCameraPictureIsOn) {
    // With a rear camera each press turns the picture on or off and the control shows which;
    // leaving the level turns it off. Without one the control stays off whatever is pressed.
    const char* script = R"(
5.4   tap  492,912
5.6   tap  "Play"
6.2   tap  "Drink 0"
7.0   tap  "PlayCamera"
8.0   tap  "PlayCamera"
9.0   tap  "PlayCamera"
10.0  tap  "PlayHome"
11.0  tap  "Drink 0"
)";
    // Each entry of `on` lies between two script entries, so it shows the state after the tap
    // before it.
    struct Case {
        bool camera;
        std::vector<std::pair<double, bool>> on;   // script time, picture on
    };
    // With a camera the presses at 7.0, 8.0 and 9.0 give on, off, on. Leaving at 10.0 turns the
    // picture off, and the level opened again at 11.0 has to start with it off at 11.5. Without a
    // camera the list ends at 9.5, so the script's last two taps are never reached.
    const Case cases[] = {{true, {{6.9, false}, {7.5, true}, {8.5, false}, {9.5, true}, {11.5, false}}},
                          {false, {{6.9, false}, {7.5, false}, {8.5, false}, {9.5, false}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera ? "with a rear camera" : "without a camera");
        // The backend is shared by the whole process, so it is taken out again on every way out of
        // the loop body, a failed ASSERT included. Being declared before `run`, this object is
        // destroyed after it, and the game has ended by the time the backend goes.
        struct Installed {
            ~Installed() { game::DeviceCamera::SetBackend(nullptr); }
        } installed;
        if (c.camera) game::DeviceCamera::SetBackend(std::make_shared<RearCamera>());
        app_test::GameRun run(c.camera ? "tiltandsip-screens-run/camera" : "tiltandsip-screens-run/no-camera", script,
                              R"({"Time_Inter": "1000"})", kCaptures);
        ASSERT_TRUE(run.Start());
        auto* gm = game::GameManager::Instant();
        ASSERT_NE(gm, nullptr);
        for (const auto& [at, on] : c.on) {
            run.RunUntil(at);
            ASSERT_TRUE(Showing(run, "PlayCamera")) << at;
            // The renderer is fetched again at each step, because the level is left and entered
            // again during the run.
            auto* rear = gm->_cameraRenderer.Get();
            ASSERT_NE(rear, nullptr);
            // The background counts as showing only at full opacity; a value between 0 and 1
            // counts as off.
            EXPECT_EQ(rear->BackGround->color.a == 1.0f, on) << "the picture at " << at;
            EXPECT_EQ(CameraIcon(run), on ? "button_camera" : "button_camera_off") << at;
            if (c.camera && (at == 7.5 || at == 8.5))
                EXPECT_FALSE(run.Capture(std::string("camera-") + (on ? "on" : "off") + ".png").empty());
        }
    }
}

TEST(GameScreensRunTest, ANativeAdTileTapIsTheAdsClick) {
    app_test::GameRun run("tiltandsip-screens-run/native", R"(
5.4   tap  492,912
5.6   tap  "Play"
6.4   tap  "NativeSlot"
)",
                          R"({"Time_Inter": "1000"})", kCaptures);
    ASSERT_TRUE(run.Start());
    // Just before the tap at 6.4. The tile has to be there and no click recorded yet, so the
    // single click found later can only come from that tap.
    run.RunUntil(6.3);
    ASSERT_TRUE(Showing(run, "NativeSlot")) << "an ad tile on the first page of the drink menu";
    EXPECT_EQ(AdRecords(run, "native", "click"), 0);
    run.RunUntil(7.5);
    EXPECT_EQ(AdRecords(run, "native", "click", 6.3, 7.5), 1) << "recorded by the mobile-ads SDK";
    EXPECT_TRUE(run.log.Contains("Handle ad native clicked")) << "through the mediator's click handler";
}

TEST(GameScreensRunTest, PacedInterstitialOnEveryItemAndMenuTap) {
    // "Time_Inter" 0: once the first 20 s after loading are over, every tap that paces an
    // interstitial shows one. Each is closed before the next tap.
    app_test::GameRun run("tiltandsip-screens-run/paced", R"(
5.4   tap  492,912
26.0  tap  "Play"            # the mode switch
27.0  tap  492,912
28.0  tap  "Drink 0"         # a drink tile
29.0  tap  492,912
30.0  tap  "Topping 0"       # a topping
31.0  tap  492,912
32.0  tap  "Cup_cup_jar"     # a cup
33.0  tap  492,912
34.0  tap  "PlayHome"
34.4  tap  "MenuHome"
34.8  tap  "Buffet"
36.0  tap  "BuffetTile"      # a buffet tile
37.0  tap  492,912
38.0  tap  "Next"            # the buffet's next control
39.0  tap  492,912
)",
                          R"({"Time_Inter": "0", "TOPING": "0,1,2,3,4", "CUP": "0,1,2,3,4,5", "CUPBUFFET": "0"})",
                          kCaptures);
    ASSERT_TRUE(run.Start());
    // The whole script is played first and judged afterwards, since each ad record carries its own
    // script time.
    run.RunUntil(40.0);
    // Each ad is closed 1 s after the tap that brought it up. The window of 0.9 s ends before
    // that, so it holds the one show that belongs to its tap. The remote values open the toppings
    // and cups used here, which keeps a rewarded video from taking the place of the interstitial.
    for (const double at : {26.0, 28.0, 30.0, 32.0, 36.0, 38.0})
        EXPECT_EQ(AdRecords(run, "interstitial", "show", at, at + 0.9), 1) << "the tap at " << at << " s";
    // The window also takes in the tap on Buffet at 34.8, and it ends just before the tap on the
    // buffet tile at 36.0.
    EXPECT_EQ(AdRecords(run, "interstitial", "show", 34.0, 35.9), 0) << "home and menu controls pace nothing";
}

TEST(GameScreensRunTest, ANewPlayerHasTheCupsOfThePackagedRemoteValuesAndNoneWithoutThem) {
    // The game's own remote-configuration document opens the cups of the drinks every player
    // has; with no remote value every cup is locked and offers its rewarded video.
    for (const bool packaged : {true, false}) {
        SCOPED_TRACE(packaged ? "packaged values" : "no remote values");
        app_test::GameRun run(std::string("tiltandsip-screens-run/starter-") + (packaged ? "packaged" : "none"), R"(
5.4   tap  492,912
5.6   tap  "Play"
6.2   tap  "Drink 0"
7.0   tap  "Cup_cup_boba"   # the cup drink 0 is served in
)",
                              "{}", kCaptures);
        // The run itself gets an empty set of remote values, so the second case really has none.
        // Only this entry, added before Start, switches the first case to the packaged document.
        if (packaged) run.AddServices({{"remoteconfig", {{"source", "default"}}}});
        ASSERT_TRUE(run.Start());
        run.RunUntil(6.9);
        auto* cups = game::CupManager::Instant();
        ASSERT_NE(cups, nullptr);
        int buttons = 0;
        for (auto* button : run.shell().engine().scene().FindObjectsOfType<game::CupItemBtn>()) {
            ++buttons;
            // The IDs count from 0, so in the packaged case cup 3 is open and cup 4 is locked.
            // Without remote values `open` is false for each cup.
            const bool open = packaged && button->ID <= 3;   // "CUP": the first four cups
            EXPECT_EQ(cups->CheckUnlockItem(cups->IDCupUnlock(), button->ID), open) << button->gameObject().name;
            // The button's first child is its lock picture, so the order of the button's children
            // matters to this check.
            EXPECT_EQ(button->transform().GetChild(0)->gameObject().ActiveSelf(), !open)
                << button->gameObject().name << ": its lock";
        }
        // If the search found no buttons, the loop above would pass without checking anything.
        // This count rules that out.
        EXPECT_GE(buttons, 6);
        run.RunUntil(7.5);
        EXPECT_EQ(AdRecords(run, "rewarded", "show", 6.9, 7.5), packaged ? 0 : 1) << "a locked cup asks for a video";
        auto* cup = cups->CurrentCup();
        ASSERT_NE(cup, nullptr);
        // The tapped cup is the one drink 0 already stands in, so it stays on the table in both
        // cases, whether the tap was accepted or answered with a video.
        EXPECT_EQ(cup->name.rfind("cup_boba", 0), 0u) << cup->name;
        // The open cups come from the remote value alone. The player's own stored list has to stay
        // empty, or a later change of the remote value would no longer decide them.
        EXPECT_EQ(engine::PlayerPrefs::GetString("CUP", ""), "") << "nothing stored";
    }
}

TEST(GameScreensRunTest, ALockedCupUnlocksWhenTheRewardArrivesOrTellsThatNoAdIsReady) {
    // The reward is granted by the ad network 5 s into the ad, long after the tap's call returned.
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "an ad is ready" : "no ad");
        app_test::GameRun run(std::string("tiltandsip-screens-run/cup-") + (filled ? "ad" : "noad"), R"(
5.4   tap  492,912
5.6   tap  "Play"
6.2   tap  "Drink 0"
7.0   tap  "Cup_cup_goblet"
13.0  tap  492,912     # closes the rewarded ad once its reward is granted
)",
                              R"({"Time_Inter": "1000"})", kCaptures);
        // A fill rate of 0 leaves the rewarded format without an ad to show, so the same tap takes
        // the path of the notice.
        if (!filled) run.AddServices({{"mediation", {{"rewarded", {{"fillRate", 0}}}}}});
        ASSERT_TRUE(run.Start());
        run.RunUntil(6.9);
        // Asserted before its component is read, since a button that is not found would mean
        // following a null pointer.
        auto* button = Find(run, "Cup_cup_goblet");
        ASSERT_NE(button, nullptr);
        auto* cup = button->GetComponent<game::CupItemBtn>();
        auto* cups = game::CupManager::Instant();
        ASSERT_FALSE(cups->CheckUnlockItem(cups->IDCupUnlock(), cup->ID)) << "locked at first";
        run.RunUntil(7.5);
        EXPECT_EQ(AdRecords(run, "rewarded", "show", 6.9, 7.5), filled ? 1 : 0);
        EXPECT_EQ(Showing(run, "NoAdNotice"), !filled) << "showNoAds: the player is told";
        // Half a second after the tap the cup must still be locked in both cases. Unlocking it
        // when the ad merely opens would fail here.
        EXPECT_FALSE(cups->CheckUnlockItem(cups->IDCupUnlock(), cup->ID)) << "nothing before the reward";
        // The ad opened at 7.0 grants its reward at about 12.0, and the tap at 13.0 closes it. By
        // 14.0 the unlock has to have arrived; without an ad the cup stays locked.
        run.RunUntil(14.0);
        EXPECT_EQ(cups->CheckUnlockItem(cups->IDCupUnlock(), cup->ID), filled);
    }
}

} // namespace
