// The framework's platform services in the real game scene, played by input scripts: the app
// going to the background and back in play (the resume ad, the focus events), during a rewarded
// ad (`Interupt`, then an early close that grants nothing), after a click on an interstitial and
// on the banner (no resume ad), the live-ops bundle restyling its label, and the records a
// tester reads: the ad callback states in ads.jsonl and the engine time on every log.txt line.
#include "GameRun.h"
#include "game/scene/SettingsScreen.h"
#include "engine/resources/Resources.h"
#include "support/LoopbackServer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Worker.h"
#include "engine/math/Color.h"
#include "engine/net/AssetBundleWriter.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/bundles/BundleColorLoader.h"
#include "game/bundles/BundleWebLoader.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/ZOLT_Data.h"
#include "framework/localisation/LanguageManager.h"
#include "engine/ui/Image.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"
#include "sdk/common/JsonLinesWriter.h"
#include "sdk/network/Network.h"
#include "sdk/mobileads/IMobileAds.h"
#include "sdk/mobileads/TestMobileAds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<json> ReadRecords(const std::filesystem::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto r = json::parse(line, nullptr, false); !r.is_discarded()) out.push_back(r);
    return out;
}

/// ads.jsonl records with these members, between the script times `from` and `to`.
std::vector<json> Ads(const app_test::GameRun& run, const json& match, double from = 0, double to = 1e9) {
    std::vector<json> out;
    for (const auto& r : ReadRecords(run.dir() / "ads.jsonl")) {
        const double t = r.value("t", -1.0);
        if (t < from || t > to) continue;
        bool all = true;
        for (const auto& [k, v] : match.items()) all = all && r.contains(k) && r[k] == v;
        if (all) out.push_back(r);
    }
    return out;
}

/// The states the ad facade handed to callers of `format`, in order.
std::vector<std::string> States(const app_test::GameRun& run, const std::string& format) {
    std::vector<std::string> out;
    for (const auto& r : Ads(run, {{"sdk", "framework"}, {"op", "state"}, {"format", format}}))
        out.push_back(r["state"].get<std::string>());
    return out;
}

/// Times of the analytics events named `event`, each checked to carry the screen name.
std::vector<double> EventTimes(const app_test::GameRun& run, const std::string& event) {
    std::vector<double> out;
    for (const auto& r : ReadRecords(run.dir() / "analytics.jsonl"))
        if (r.value("event", "") == event) {
            EXPECT_TRUE(r["params"].contains("id_screen")) << r.dump();
            out.push_back(r["t"].get<double>());
        }
    return out;
}

/// The engine time of the first log.txt line holding `text`, or -1.
double LogTime(const app_test::GameRun& run, const std::string& text, double after = 0) {
    std::ifstream in(run.dir() / "log.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) == std::string::npos) continue;
        std::istringstream words(line);
        std::string date, wall;
        double t = -1;
        words >> date >> wall >> t;
        if (words && t >= after) return t;
    }
    return -1;
}

/// The object named `name`, active or not.
engine::GameObject* FindAny(app_test::GameRun& run, const std::string& name) {
    for (auto* g : run.shell().engine().scene().AllObjects())
        if (g->name == name) return g;
    return nullptr;
}

const std::string kResumeShown = "[Kestan3rdLib]==> Show ad open/resume success! <==";

} // namespace

TEST(GameServicesRunTest, BackgroundInPlayShowsTheResumeAdButNotOnReturnFromABannerClick) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad that follows the loading
5.6   tap   "Play"
6.2   tap   "Drink 0"
8.0   tap   270,40       # the banner: the click leaves the app for a second
11.0  background
12.0  foreground         # the resume ad
13.0  tap   492,912      # closes it
)";
    app_test::GameRun run("tiltandsip-services-resume", script, R"({"Time_Inter": "1000", "TOPING": "0,1,2"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(14.0);

    // The framework root took the app-state notifier of the scene's mobile-ads SDK.
    EXPECT_FALSE(run.log.Contains("No mobile-ads SDK")) << run.log.Text();
    ASSERT_EQ(Ads(run, {{"sdk", "mobileads"}, {"op", "click"}, {"format", "banner_view"}}, 7.9, 8.2).size(), 1u)
        << "the banner was up and took the click";
    EXPECT_TRUE(Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "appOpen"}}, 7.9, 11.0).empty())
        << "coming back from a banner click shows no resume ad";
    const auto resume = Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "appOpen"}}, 11.0, 14.0);
    ASSERT_EQ(resume.size(), 1u) << "the next return from the background shows the resume ad";
    EXPECT_NEAR(resume[0]["t"].get<double>(), 12.0, 0.2);
    EXPECT_EQ(Ads(run, {{"sdk", "mediation"}, {"op", "close"}, {"format", "appOpen"}}, 12.9, 13.2).size(), 1u);

    // Both trips are reported with the screen they left from, out before back.
    const auto out = EventTimes(run, "on_game_out_focus");
    const auto back = EventTimes(run, "on_game_resume_focus");
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_LT(out[0], back[0]);
    EXPECT_LT(back[0], out[1]);
    EXPECT_LT(out[1], back[1]);

    // log.txt carries the engine time: the resume ad's line is stamped with the second it came,
    // and every line has wall time, engine time and level in that order.
    EXPECT_NEAR(LogTime(run, kResumeShown, 11.0), 12.0, 0.2);
    {
        const std::regex format(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \d+\.\d{3} \[(info|warning|error)\] .*)");
        const std::regex dated(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
        std::ifstream in(run.dir() / "log.txt");
        int lines = 0;
        double last = 0;
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, dated)) continue;   // a message's own line breaks
            ++lines;
            EXPECT_TRUE(std::regex_match(line, format)) << line;
            const double t = std::stod(line.substr(20));
            EXPECT_GE(t, last) << "engine time never runs back: " << line;
            last = t;
        }
        EXPECT_GT(lines, 100);
        EXPECT_GT(last, 13.0);
    }
    // The open ad of the loading screen reached its caller; the state is on record.
    EXPECT_EQ(States(run, "open").front(), "Open");
    // Without a bundle host nothing of the live-ops event is placed, fetched or logged.
    EXPECT_EQ(FindAny(run, "LiveEvent"), nullptr);
    EXPECT_FALSE(run.log.Contains("Bundles:"));
    EXPECT_FALSE(run.log.Contains("testAssetBundle"));
}

TEST(GameServicesRunTest, ARewardedAdInterruptedByTheBackgroundThenClosedEarlyGrantsNothing) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
5.6   tap   "Play"
6.2   tap   "Drink 2"    # locked: its rewarded video
7.0   background
8.0   foreground
9.0   tap   492,912      # the close control, shown early, before the 5 s countdown ends
)";
    app_test::GameRun run("tiltandsip-services-reward", script, R"({"Time_Inter": "1000"})");
    run.AddServices({{"mediation", {{"rewarded_early_close_ms", 2000}}}});
    ASSERT_TRUE(run.Start());
    run.RunUntil(13.0);   // past the end of the countdown: a reward would have come by now

    ASSERT_EQ(Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "rewarded"}}, 6.1, 6.5).size(), 1u);
    EXPECT_EQ(States(run, "reward"), (std::vector<std::string>{"Open", "Interupt", "Closed"}));
    const auto interrupt = Ads(run, {{"sdk", "framework"}, {"format", "reward"}, {"state", "Interupt"}});
    ASSERT_EQ(interrupt.size(), 1u);
    EXPECT_NEAR(interrupt[0]["t"].get<double>(), 8.0, 0.2);
    EXPECT_TRUE(Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "appOpen"}}, 6.5, 13.0).empty())
        << "no resume ad over a rewarded ad";
    const auto close = Ads(run, {{"sdk", "mediation"}, {"op", "close"}, {"format", "rewarded"}});
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].value("early", false), true);
    EXPECT_TRUE(Ads(run, {{"op", "reward"}}).empty()) << "an early close grants no reward";
    // The drink stays locked, in the menu and in the store.
    auto* menu = game::MenuSelection::Instant();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsDrinkUnlocked(2));
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK", "").find('2'), std::string::npos);
    EXPECT_EQ(EventTimes(run, "on_game_out_focus").size(), 1u);
    EXPECT_EQ(EventTimes(run, "on_game_resume_focus").size(), 1u);
}

TEST(GameServicesRunTest, AnInterstitialClickedAwayFromShowsNoResumeAdAndTheNextTripDoes) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
5.6   tap   "Play"
6.2   tap   "Drink 0"    # the paced interstitial comes up
7.0   tap   270,480      # a click on it leaves the app for a second
9.0   tap   492,912      # closes it
11.0  background
12.0  foreground
)";
    app_test::GameRun run("tiltandsip-services-inter", script, R"({"Time_Inter": "1", "TOPING": "0,1,2"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(13.0);

    ASSERT_EQ(Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "interstitial"}}, 6.1, 6.5).size(), 1u);
    ASSERT_EQ(Ads(run, {{"sdk", "mediation"}, {"op", "click"}, {"format", "interstitial"}}, 6.9, 7.2).size(), 1u);
    const auto states = States(run, "inter");
    EXPECT_EQ(states, (std::vector<std::string>{"Open", "Click", "Interupt", "Closed"}));
    EXPECT_TRUE(Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "appOpen"}}, 6.5, 11.0).empty())
        << "no resume ad on return from a click on an interstitial";
    EXPECT_EQ(Ads(run, {{"sdk", "mediation"}, {"op", "show"}, {"format", "appOpen"}}, 11.0, 13.0).size(), 1u)
        << "once the interstitial is gone, a trip to the background brings the resume ad";
}

TEST(GameServicesRunTest, TheLiveOpsBundleFromTheConfiguredHostRestylesTheHomeScreenEventOnceLoadingIsDone) {
    // The documented bundle, packed as bundlemake packs it, from a server on this machine.
    const std::filesystem::path folder = std::filesystem::path(engine::Resources::Root()) / "bundles" / "uievent";
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string colour = read(folder / "color.txt");
    engine::AssetBundleWriter writer("uievent");
    writer.AddText("color", colour).AddSprite("BundledObject", read(folder / "BundledObject.png"));
    const std::string bytes = writer.Bytes();
    testing_support::LoopbackServer server;
    std::atomic<int> requests{0};
    server.http.Get("/testAssetBundle/uievent", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content(bytes, "application/octet-stream");
    });

    app_test::GameRun run("tiltandsip-services-bundle", "", R"({"Time_Inter": "1000"})");
    run.AddServices({{"bundles", {{"host", server.Url("/")}}}});
    ASSERT_TRUE(run.Start());
    run.RunUntil(3.0);   // still loading
    EXPECT_EQ(requests.load(), 0) << "the event waits for the home screen's controls";
    run.RunUntil(5.8);   // loading is over: the home screen's controls and the event are up
    auto* label = FindAny(run, "LiveEventLabel");
    auto* event = FindAny(run, "LiveEventPicture");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(event, nullptr);
    auto* colourLoader = label->GetComponent<game::BundleColorLoader>();
    auto* spriteLoader = event->GetComponent<game::BundleWebLoader>();
    ASSERT_NE(colourLoader, nullptr);
    ASSERT_NE(spriteLoader, nullptr);
    for (int i = 0; i < 200 && !(colourLoader->IsDone && spriteLoader->IsDone); ++i) {
        engine::Worker::WaitAllIdle(run.shell().clock());
        run.RunUntil(run.Now() + 0.05);
    }
    ASSERT_TRUE(colourLoader->IsDone && spriteLoader->IsDone) << run.log.Text();
    EXPECT_TRUE(label->ActiveInHierarchy());
    EXPECT_EQ(requests.load(), 2) << "one download per loader";
    const auto expected = engine::ColorFromHtmlHex("#" + colour);
    ASSERT_TRUE(expected.has_value());
    const engine::Color shown = label->GetComponent<engine::Text>()->color;
    EXPECT_EQ(shown, *expected) << "the label takes the bundle's colour";
    EXPECT_NE(spriteLoader->SpriteLoaded(), nullptr);
    EXPECT_TRUE(run.log.Contains("Bundles: the live-ops event loads from " + server.Url("/testAssetBundle/uievent")));
}

TEST(GameServicesRunTest, TheBackControlDestroysTheBannerOfTheLevel) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
5.6   tap   "Play"
6.2   tap   "Drink 0"    # the level asks for the standard banner
7.0   tap   "Topping 1"
8.0   tap   "Finish"
13.5  tap   "Back"       # shown once drinking starts; BackMenu
)";
    app_test::GameRun run("tiltandsip-services-back", script, R"({"Time_Inter": "1000", "TOPING": "0,1,2"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(13.0);
    auto* mobile = dynamic_cast<sdk::TestMobileAds*>(sdk::IMobileAds::Get());
    ASSERT_NE(mobile, nullptr) << "the scene's mobile-ads SDK is the platform's";
    ASSERT_EQ(Ads(run, {{"sdk", "mobileads"}, {"op", "loaded"}, {"format", "banner_view"}}, 6.1, 7.0).size(), 1u);
    EXPECT_EQ(mobile->Surfaces().size(), 1u) << "the banner is up while playing";
    run.RunUntil(15.0);
    EXPECT_EQ(Ads(run, {{"sdk", "mobileads"}, {"op", "destroy"}, {"format", "banner_view"}}, 13.4, 13.7).size(), 1u);
    EXPECT_TRUE(Ads(run, {{"sdk", "mobileads"}, {"op", "load"}, {"format", "banner_view"}}, 13.4, 15.0).empty());
    EXPECT_TRUE(mobile->Surfaces().empty()) << "no banner left on the drink menu";
}

TEST(GameServicesRunTest, EveryPaidImpressionAndBannerClickIsReportedOnceWithItsAttributionEvent) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad that follows the loading
6.5   tap   270,40       # the mediation banner over the home screen: a click
9.0   tap   "Play"
9.6   tap   "Drink 0"    # the level's banner view
11.0  tap   270,40       # a click on it
)";
    app_test::GameRun run("tiltandsip-services-revenue", script, R"({"Time_Inter": "1000", "TOPING": "0,1,2"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(15.0);

    // The attribution event tokens come from the data asset, as the SDK key and ad units do.
    ZOLT::ZOLT_Data data;
    ASSERT_TRUE(ZOLT::ZOLT_Data::Load(data));
    auto* analytics = ZOLT::FireBaseManager::Instant();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->_adValue, data.EventsToken_AdValue);
    EXPECT_EQ(analytics->_adjsutLevelAchived, data.EventsToken_LevelAchives);

    const auto revenue = Ads(run, {{"op", "revenue"}});
    auto of = [&](const std::string& sdkName, const std::string& format) {
        return std::count_if(revenue.begin(), revenue.end(),
                             [&](const json& r) { return r["sdk"] == sdkName && r["format"] == format; });
    };
    ASSERT_EQ(of("mediation", "banner"), 1) << "the mediation banner, once, refreshed after 30 s";
    ASSERT_EQ(of("mobileads", "banner_view"), 1) << "the level's banner view";
    ASSERT_GE(of("mediation", "appOpen"), 1);

    // The paid-impression event, its value a real number: one per impression.
    int paid = 0, paidBanner = 0, paidView = 0;
    for (const auto& r : ReadRecords(run.dir() / "analytics.jsonl")) {
        if (r.value("event", "") != "paid_ad_impression_value") continue;
        ++paid;
        EXPECT_TRUE(r["params"]["value"].is_number()) << r.dump();
        paidBanner += r["params"].value("ad_format", "") == "BANNER";
        paidView += r["params"].value("ad_format", "") == "banner";
    }
    EXPECT_EQ(paid, static_cast<int>(revenue.size()));
    EXPECT_EQ(paidBanner, 1);
    EXPECT_EQ(paidView, 1);
    // The impression ad events of both banners, each once.
    int bannerImpressions = 0, bannerClicks = 0;
    for (const auto& r : ReadRecords(run.dir() / "analytics.jsonl")) {
        if (r.value("event", "") != "ad_event" || r["params"].value("ad_format", "") != "banner") continue;
        bannerImpressions += r["params"].value("ad_action", "") == "impression";
        bannerClicks += r["params"].value("ad_action", "") == "click";
    }
    EXPECT_EQ(bannerImpressions, 2);
    // Each click on a banner (one on each) is reported once.
    EXPECT_EQ(Ads(run, {{"sdk", "mediation"}, {"op", "click"}, {"format", "banner"}}).size(), 1u);
    EXPECT_EQ(Ads(run, {{"sdk", "mobileads"}, {"op", "click"}, {"format", "banner_view"}}).size(), 1u);
    EXPECT_EQ(bannerClicks, 2);
    EXPECT_EQ(run.log.Count("[Kestan3rdLib]==> Banner ad clicked <=="), 2);

    // attribution.jsonl: an ad-revenue record and an ad-value event (the revenue token) per impression.
    const auto attribution = ReadRecords(run.dir() / "attribution.jsonl");
    int records = 0, values = 0;
    for (const auto& r : attribution) {
        records += r.value("kind", "") == "ad_revenue";
        if (r.value("kind", "") == "event" && r.contains("revenue")) {
            ++values;
            EXPECT_EQ(r["token_id"], sdk::SecretFingerprint(data.EventsToken_AdValue)) << r.dump();
            EXPECT_EQ(r["currency"], "USD");
        }
    }
    EXPECT_EQ(records, static_cast<int>(revenue.size()));
    EXPECT_EQ(values, static_cast<int>(revenue.size()));
}

TEST(GameServicesRunTest, OffLineTheGameStartsAndPlaysWithEveryLoadFailedAndTheNoticeUp) {
    const char* script = R"(
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 2
)";
    app_test::GameRun run("tiltandsip-services-offline", script, R"({"Time_Inter": "1000"})",
                          std::filesystem::temp_directory_path() / "tiltandsip-services-run");
    run.AddServices({{"network", {{"online", false}}}});
    ASSERT_TRUE(run.Start());
    run.RunUntil(1.0);
    auto* notice = FindAny(run, "NoInternet");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveInHierarchy()) << "shown from the first frames";
    run.RunUntil(5.5);
    EXPECT_TRUE(run.log.Contains("[Kestan3rdLib]==>Loading Done!<==")) << "loading ends after its 5 s";
    EXPECT_FALSE(run.Capture("offline-home.png").empty());
    run.RunUntil(8.5);
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->isSpawningWater()) << "the drink pours off line";
    EXPECT_TRUE(notice->ActiveInHierarchy());

    // Every ad load failed for want of a connection; nothing was shown.
    EXPECT_TRUE(Ads(run, {{"op", "loaded"}}).empty());
    EXPECT_TRUE(Ads(run, {{"op", "show"}}).empty());
    const auto mediationFails = Ads(run, {{"sdk", "mediation"}, {"op", "load_failed"}});
    ASSERT_FALSE(mediationFails.empty());
    for (const auto& r : mediationFails) EXPECT_EQ(r["error"], "NoNetwork") << r.dump();
    const auto mobileFails = Ads(run, {{"sdk", "mobileads"}, {"op", "load_failed"}});
    ASSERT_FALSE(mobileFails.empty()) << "the native ads and the level's banner view";
    for (const auto& r : mobileFails) EXPECT_EQ(r["error"], 2) << r.dump();
    // The remote configuration was not fetched: no analytics event has gone out.
    EXPECT_TRUE(run.log.Contains("[remoteconfig] fetch failed: no network connection"));
    EXPECT_TRUE(ReadRecords(run.dir() / "analytics.jsonl").empty()) << "every event waits for the remote values";

    // Back on line, the notice goes.
    sdk::network::Network::Get().SetOnline(true);
    run.RunUntil(9.0);
    EXPECT_FALSE(notice->ActiveInHierarchy());
}

TEST(GameServicesRunTest, TheSettingsLanguageButtonsAreTheLanguageManagersAndALaterLaunchOpensOnTheHomeScreen) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
5.6   tap   "HomeSettings"
6.0   tap   "Lang HI"
6.4   tap   "SettingsClose"
)";
    app_test::GameRun run("tiltandsip-services-language", script, R"({"Time_Inter": "1000"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(0.5);
    auto* languages = ZOLT::LanguageManager::Instant();
    ASSERT_NE(languages, nullptr);
    // The manager collected the settings screen's four buttons at its creation, in language order.
    std::vector<std::string> names;
    for (auto& b : languages->_languageBtns)
        if (b) names.push_back(b->gameObject().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lang EN", "Lang PO", "Lang HI", "Lang SP"}));
    // A first launch: English, stored, the screens as they were (the settings closed, home up).
    EXPECT_EQ(run.log.Count("[Kestan3rdLib]===> Observer Lan False! <===="), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LAN", -1), 0);
    auto* settings = FindAny(run, "SettingsScreen");
    auto* home = FindAny(run, "HomeScreen");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_TRUE(home->ActiveSelf());

    run.RunUntil(6.2);
    // The first launch loads the native ads 0 and 1 to show while it loads.
    EXPECT_EQ(Ads(run, {{"sdk", "mobileads"}, {"op", "load"}, {"format", "native"}, {"unit", "native-unit-1"}}).size(), 1u);
    EXPECT_EQ(languages->_currentLanguage, ZOLT::LanguageName::HI) << "the manager's own listener on the button";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LAN", -1), 2);
    EXPECT_EQ(run.log.Count("the label shows its key"), 0);
    // The chosen button carries the full dot and white text, the others the ring and black text.
    for (const char* code : {"EN", "PO", "HI", "SP"}) {
        auto* button = FindAny(run, std::string("Lang ") + code);
        ASSERT_NE(button, nullptr);
        const bool chosen = std::string(code) == "HI";
        auto* mark = button->transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->sprite, chosen ? languages->_selectedLan : languages->_normalLan) << code;
        auto* label = button->GetComponentInChildren<engine::Text>(true);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->color, chosen ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1)) << code;
    }
    EXPECT_FALSE(run.Capture("language-hi.png").empty());

    // A later launch: the stored language, the home screen shown and the settings screen hidden,
    // and "LAN_1ST" says so: only the drink menu's native ads load, and loading need not wait.
    run.RunUntil(7.0);
    const int loadingsDone = run.log.Count("[Kestan3rdLib]==>Loading Done!<==");
    ASSERT_TRUE(run.Restart(""));
    run.RunUntil(0.5);
    languages = ZOLT::LanguageManager::Instant();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(run.log.Count("[Kestan3rdLib]===> Observer Lan True! <===="), 1);
    EXPECT_EQ(languages->_currentLanguage, ZOLT::LanguageName::HI);
    settings = FindAny(run, "SettingsScreen");
    home = FindAny(run, "HomeScreen");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_TRUE(home->ActiveSelf());
    run.RunUntil(4.8);
    EXPECT_EQ(run.log.Count("[Kestan3rdLib]==>Loading Done!<=="), loadingsDone + 1)
        << "conditions 1 and 2 are met at once: loading ends before its 5 s once the open ad and the interstitial are in";
    auto nativeLoads = Ads(run, {{"sdk", "mobileads"}, {"op", "load"}, {"format", "native"}});
    std::vector<std::string> units;
    for (const auto& r : nativeLoads) units.push_back(r["unit"]);
    // First run: 1, 2, 3, 4; second run: 4, 3 (IDs 3 and 2, in that order).
    ASSERT_GE(units.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(units.end() - 2, units.end()), (std::vector<std::string>{"native-unit-4", "native-unit-3"}));
    // The settings screen, hidden by the manager at this launch, opens and stays open.
    auto* screen = settings->GetComponent<game::SettingsScreen>();
    ASSERT_NE(screen, nullptr);
    screen->Open();
    run.RunUntil(run.Now() + 0.2);
    EXPECT_TRUE(settings->ActiveSelf());
    auto* hindi = FindAny(run, "Lang HI");
    ASSERT_NE(hindi, nullptr);
    EXPECT_EQ(hindi->transform().GetChild(0)->gameObject().GetComponent<engine::Image>()->sprite, languages->_selectedLan);
}

TEST(GameServicesRunTest, NativeImpressionsCountOnlyForPanelsOnScreen) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
8.0   tap   "Play"       # the drink menu with native ad 2 in its fifth tile
)";
    app_test::GameRun run("tiltandsip-services-natives", script, R"({"Time_Inter": "1000"})");
    ASSERT_TRUE(run.Start());
    auto impressions = [&](const std::string& unit) {
        return Ads(run, {{"sdk", "mobileads"}, {"op", "impression"}, {"unit", unit}}).size();
    };
    run.RunUntil(7.9);
    // Natives 0 and 1 on the loading screen of a first launch; 2 and 3 filled for the drink menu.
    EXPECT_EQ(impressions("native-unit-1"), 1u);
    EXPECT_EQ(impressions("native-unit-2"), 1u);
    ASSERT_EQ(Ads(run, {{"sdk", "mobileads"}, {"op", "loaded"}, {"unit", "native-unit-3"}}).size(), 1u);
    EXPECT_EQ(impressions("native-unit-3"), 0u) << "filled, but the menu is put away";
    EXPECT_EQ(impressions("native-unit-4"), 0u);
    run.RunUntil(10.0);
    EXPECT_EQ(impressions("native-unit-3"), 1u) << "once the menu shows it";
    EXPECT_EQ(impressions("native-unit-1"), 1u) << "one impression per ad";
}

TEST(GameServicesRunTest, FourStarsStoreTheRatingWithoutAskingForTheReview) {
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   tap   "PlayHome"   # back to the menu: the rating popup, as Level_Rate says
8.0   tap   "Star 4"
8.4   tap   "RateSubmit"
)";
    app_test::GameRun run("tiltandsip-services-rate", script, R"({"Level_Rate": "1,2", "Time_Inter": "1000"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(7.9);
    auto* popup = FindAny(run, "RatePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->ActiveInHierarchy());
    run.RunUntil(11.0);
    EXPECT_FALSE(popup->ActiveInHierarchy());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RATE", 0), 1) << "rated";
    EXPECT_FALSE(run.log.Contains("RequestReviews")) << "only the fifth star asks for the in-app review";
}

TEST(GameServicesRunTest, TheCollapsibleBannerComesAfterItsDelayAndAgainInTheMenuOnceTheLevelIsLeft) {
    // "ads_collapsible" 45: the collapsible banner 45 s after the first level start; two more
    // minutes in the level change nothing; the frame after BackMenu, already in the menu, puts it up again.
    const char* script = R"(
5.4   tap   492,912      # closes the app-open ad
5.6   tap   "Play"
6.2   tap   "Drink 0"    # the first level start: the standard banner
175.0 tap   "PlayHome"   # BackMenu, 2 min after the collapsible banner came
)";
    app_test::GameRun run("tiltandsip-services-collapsible", script, R"({"Time_Inter": "1000", "ads_collapsible": "45"})");
    ASSERT_TRUE(run.Start());
    run.RunUntil(176.0);
    auto loads = [&run](double from, double to, bool collapsible) {
        int n = 0;
        for (const auto& r : Ads(run, {{"sdk", "mobileads"}, {"op", "load"}, {"format", "banner_view"}}, from, to))
            n += (r.contains("extras") && r["extras"].value("collapsible", "") == "bottom") == collapsible;
        return n;
    };
    auto destroys = [&run](double from, double to) {
        return Ads(run, {{"sdk", "mobileads"}, {"op", "destroy"}, {"format", "banner_view"}}, from, to).size();
    };
    EXPECT_GE(LogTime(run, "get value remote ads banner collapsibale 45"), 0) << "the remote delay arrived";
    EXPECT_EQ(loads(6.1, 6.5, false), 1) << "the level asks for the standard banner";
    EXPECT_EQ(loads(0, 51.1, true), 0) << "nothing collapsible before the delay";
    EXPECT_EQ(destroys(51.1, 51.4), 1u) << "the standard banner goes";
    EXPECT_EQ(loads(51.1, 51.4, true), 1) << "45 s after the first level start";
    EXPECT_EQ(loads(51.4, 174.9, true), 0) << "two more minutes in the level: nothing more";
    EXPECT_EQ(destroys(174.9, 175.1), 1u) << "BackMenu removes the banner";
    EXPECT_EQ(loads(174.9, 175.1, true), 1) << "the very next frame puts the collapsible banner up again";
    EXPECT_TRUE(game::MenuSelection::Instant()->gameObject().ActiveSelf()) << "in the drink menu";
    EXPECT_NEAR(LogTime(run, "Banner Collap Showed"), 51.2, 0.15);
    EXPECT_NEAR(LogTime(run, "Banner Collap Showed", 52.0), 175.0, 0.1);
}
