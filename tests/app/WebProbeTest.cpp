// What the web page's test reads of the game (app/WebProbe.h), here on a scripted drink: where
// the elements are, the play scene, the drops poured, drunk upside down and shaken back, and the
// cup unlock list as the game and the store hold it.
#include "GameRun.h"
#include "app/WebProbe.h"
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const char* kDrink = R"(
5.4   tap   492,912
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 11
18.5  tap   "Topping 1"
18.8  tap   "Topping 1"
19.1  tap   "Topping 2"
21    tap   "Finish"
26.5  tilt  180 0.5
31    tilt  0
36    shake 0.5
39    tap   "Back"
)";

TEST(WebProbeTest, AnswersWhereElementsAreAndHowTheDrinkStands) {
    app_test::GameRun run("tiltandsip-web-probe/data", kDrink, R"({"Time_Inter": "1000", "TOPING": "0,1,2,3,4"})");
    // Two cups unlocked by an earlier run.
    ASSERT_TRUE(engine::PlayerPrefs::Open((run.dir() / engine::PlayerPrefs::kFileName).string()));
    engine::PlayerPrefs::SetString("CUP", "5,8");
    engine::PlayerPrefs::Close();
    ASSERT_TRUE(run.Start());
    run.RunUntil(5.5);
    const auto play = nlohmann::json::parse(app::WebProbe::Point("Play"));
    ASSERT_TRUE(play.is_object()) << "the home screen's Play";
    EXPECT_GT(play["x"].get<float>(), 0.0f);
    EXPECT_GT(play["y"].get<float>(), 0.0f);
    EXPECT_EQ(app::WebProbe::Point("No such element"), "null");
    auto state = [] { return nlohmann::json::parse(app::WebProbe::State()); };
    EXPECT_FALSE(state()["playing"]);
    EXPECT_FALSE(state()["menu"]) << "the home screen";
    EXPECT_EQ(state()["cupsStored"], "5,8");
    EXPECT_EQ(state()["screen"], nlohmann::json::array({540, 960}));

    struct Moment {
        double at;
        bool menu, playing, drinking, shakePrompt;
        const char* drops;  // "none", "many", "few" or "any"
    };
    const Moment moments[] = {
        {6.0, true, false, false, false, "none"},    // the drink menu
        {6.8, false, true, false, false, "none"},    // the empty cup
        {25.5, false, true, true, false, "many"},    // poured and finished: ready to drink
        {35.5, false, true, true, true, "few"},      // drunk upside down; the empty cup asks for a shake
        {38.0, false, true, true, false, "many"},    // shaken: the drink is back
        {40.0, true, false, false, false, "any"},    // back in the menu
    };
    size_t poured = 0;
    for (const Moment& m : moments) {
        run.RunUntil(m.at);
        const auto s = state();
        SCOPED_TRACE(s.dump());
        EXPECT_EQ(s["menu"], m.menu) << m.at;
        EXPECT_EQ(s["playing"], m.playing) << m.at;
        EXPECT_EQ(s["drinking"], m.drinking) << m.at;
        EXPECT_EQ(s["shakePrompt"], m.shakePrompt) << m.at;
        const size_t drops = s["drops"];
        if (std::string(m.drops) == "none") EXPECT_EQ(drops, 0u) << m.at;
        if (std::string(m.drops) == "many") EXPECT_GT(drops, 50u) << m.at;
        if (std::string(m.drops) == "few") EXPECT_LT(drops, poured / 10) << m.at;
        if (m.at == 25.5) poured = drops;
        if (m.at == 38.0) EXPECT_GE(drops, poured * 9 / 10) << "the shake brings the drink back";
        if (m.at > 6.0 && m.at < 40.0) EXPECT_EQ(s["emptyCup"], m.at == 6.8 || m.at == 35.5) << m.at;
        EXPECT_EQ(s["cupsUnlocked"], "5,8") << "the play scene's cup list";
        EXPECT_EQ(s["cupsStored"], "5,8");
    }
}

} // namespace
