// The timed "Ads break": who gets it (days since the first start), its counting, its five-second
// countdown and what leaving the level does to it.
#include "game/support/PlayFixture.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/play/GameManager.h"

using game::GameManager;
using testing_support::PlayFixture;

namespace {

class AdBreakTest : public PlayFixture {
protected:
    std::shared_ptr<game::LevelData> Drink() {
        auto d = std::make_shared<game::LevelData>();
        d->previewPath = "Sprites/Drinks/drink_01";
        d->Colors = {{0.2f, 0.6f, 1, 1}};
        d->Cup = play.cups.at(0).cupTemplate;
        return d;
    }
    std::string Panel() const { return gm->ads_break_countDown->GetText(); }
    bool PanelUp() const { return gm->Ads_break->ActiveInHierarchy(); }
};

TEST_F(AdBreakTest, DaysSinceTheFirstStart) {
    using namespace std::chrono;
    const auto now = sys_days{year{2026} / 12 / 23} + hours{12};
    Start();
    h.clock.SetWall(now);
    EXPECT_EQ(engine::PlayerPrefs::GetString("date_ads_break"), "");   // asked for only with the remote values
    ASSERT_TRUE(gm->GetTimeFromStart());
    EXPECT_EQ(engine::PlayerPrefs::GetString("date_ads_break"), "2026-12-23T12:00:00Z");   // written once
    struct Case { std::string stored; long long days; };
    const Case cases[] = {
        {GameManager::FormatUtc(now), 0},
        {GameManager::FormatUtc(now - hours{23}), 0},
        {GameManager::FormatUtc(now - hours{24}), 1},
        {GameManager::FormatUtc(now - hours{49}), 2},
    };
    for (const auto& c : cases) {
        engine::PlayerPrefs::SetString("date_ads_break", c.stored);
        auto span = gm->GetTimeFromStart();
        ASSERT_TRUE(span) << c.stored;
        EXPECT_EQ(span->count() / 86400, c.days) << c.stored;
        EXPECT_EQ(engine::PlayerPrefs::GetString("date_ads_break"), c.stored);   // never rewritten
    }
    engine::PlayerPrefs::SetString("date_ads_break", "12/23/2026 1:05:09 AM");
    EXPECT_FALSE(gm->GetTimeFromStart());
    EXPECT_TRUE(h.log.Contains("is not a UTC date"));
}

TEST_F(AdBreakTest, AnUnreadableStoredDateStartsNoAdBreak) {
    engine::PlayerPrefs::SetString("date_ads_break", "not a date");
    // Both remote values are present, so the bad date is all that can hold the break back.
    remote["date_ads_break"] = "0";
    remote["time_ads_break"] = "3";
    Start();
    EXPECT_TRUE(h.log.Contains("is not a UTC date"));
    EXPECT_FALSE(h.log.Contains("start ads break"));
}

// A stored first start beyond the clock's range reads as unreadable, never as a wrapped date.
TEST_F(AdBreakTest, AStoredDateBeyondTheClocksRangeStartsNoAdBreak) {
    for (const char* stored : {"9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"}) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(GameManager::ParseUtc(stored));
    }
    engine::PlayerPrefs::SetString("date_ads_break", "9999-12-31T23:59:59Z");
    remote["date_ads_break"] = "0";
    remote["time_ads_break"] = "3";
    Start();
    EXPECT_TRUE(h.log.Contains("is not a UTC date"));
    EXPECT_FALSE(h.log.Contains("start ads break"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("date_ads_break"), "9999-12-31T23:59:59Z");
}

TEST_F(AdBreakTest, CountsPlayTimeThenCountsDownAndShowsAnInterstitial) {
    remote["date_ads_break"] = "0";
    remote["time_ads_break"] = "3";
    remote["Time_Inter"] = "0";
    Start();
    ASSERT_TRUE(h.log.Contains("start ads break"));
    LoadingDone();
    Idle(10);   // outside a level nothing is counted
    EXPECT_FALSE(PanelUp());
    gm->InitLevel(Drink());
    // The three seconds of play plus a margin. The ten idle seconds before the level would have
    // been enough on their own had they counted.
    Run(3.1);
    ASSERT_TRUE(PanelUp());
    EXPECT_EQ(Panel(), "Ads break: 5");
    for (const char* text : {"Ads break: 4", "Ads break: 3", "Ads break: 2", "Ads break: 1"}) {
        Run(1.0);
        EXPECT_EQ(Panel(), text);
        EXPECT_TRUE(PanelUp());
    }
    EXPECT_EQ(ads->Count("inter"), 0);
    // The fifth second ends the countdown: the panel closes, the interstitial shows and the play
    // time starts again from 0.
    Run(1.0);
    EXPECT_EQ(ads->Count("inter"), 1);
    EXPECT_FALSE(PanelUp());
    EXPECT_EQ(gm->current_second_counter_ads_break, 0);
    EXPECT_TRUE(h.log.Contains("vorn ok"));
    // The next cycle: leaving during the countdown closes the panel without an interstitial.
    Run(3.5);
    ASSERT_TRUE(PanelUp());
    gm->BackMenu();
    // Longer than one countdown step, so a countdown still running after BackMenu would show
    // itself here.
    Run(1.5);
    EXPECT_FALSE(PanelUp());
    EXPECT_EQ(ads->Count("inter"), 1);
    EXPECT_EQ(gm->current_second_counter_ads_break, 0);
    Idle(10);
    EXPECT_EQ(ads->Count("inter"), 1);
}

TEST_F(AdBreakTest, WithoutTheRemoteValuesThereIsNoAdBreak) {
    Start();
    LoadingDone();
    gm->InitLevel(Drink());
    Idle(100);
    EXPECT_FALSE(h.log.Contains("start ads break"));
    EXPECT_EQ(ads->Count("inter"), 0);
}

} // namespace

namespace {

// A zero duration outside a level: every cycle ends without waiting; the game must go on.
TEST_F(AdBreakTest, AZeroDurationDoesNotStallTheGame) {
    remote["date_ads_break"] = "0";
    remote["time_ads_break"] = "0";
    Start();
    ASSERT_TRUE(h.log.Contains("start ads break"));
    // Frames are counted because a cycle that ends without waiting could loop inside a single
    // frame; more than 40 in a second show that frames still run.
    const long long before = h.engine.frameCount;
    Run(1.0);
    EXPECT_GT(h.engine.frameCount, before + 40);
    EXPECT_FALSE(PanelUp());
}

} // namespace

namespace {

// A remote day count beyond the int range is read saturated: "practically never" never starts
// the break, a huge negative count starts it like 0 does.
struct RemoteDays {
    const char* value;
    bool starts;
};

class AdBreakRemoteDaysTest : public AdBreakTest, public ::testing::WithParamInterface<RemoteDays> {};

TEST_P(AdBreakRemoteDaysTest, IsReadSaturated) {
    remote["date_ads_break"] = GetParam().value;
    remote["time_ads_break"] = "1e300";
    Start();
    EXPECT_EQ(h.log.Contains("start ads break"), GetParam().starts) << h.log.Text();
    if (GetParam().starts) {
        EXPECT_GT(gm->time_ads_break, 1e38f) << "seconds beyond the float range saturate too";
        LoadingDone();
        gm->InitLevel(Drink());
        Run(10);
        EXPECT_FALSE(PanelUp());
    }
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, AdBreakRemoteDaysTest,
                         ::testing::Values(RemoteDays{"1e12", false}, RemoteDays{"1e300", false},
                                           RemoteDays{"2147483648", false}, RemoteDays{"2147483647.9", false},
                                           RemoteDays{"-1e12", true}, RemoteDays{"-1e300", true}));

} // namespace
