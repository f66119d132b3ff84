// The game scene on content and services a tester might break: wrongly typed members in the
// packaged catalogues, and a remote-configuration server that takes the request and never answers.
#include "GameRun.h"

#include "engine/resources/Resources.h"
#include "game/content/ContentLibrary.h"
#include "game/play/GameManager.h"

#include "support/StalledServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

TEST(BadContentRunTest, WronglyTypedMembersSkipTheirEntriesAndTheGameStillStarts) {
    // A scratch assets folder: the packaged one, with a number for the shape of the topping "ice"
    // and a text for the "spin" of the first spinning buffet topping.
    const fs::path packaged = engine::Resources::Root();
    const fs::path root = fs::temp_directory_path() / ("tiltandsip-bad-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& e : fs::directory_iterator(packaged))
        if (e.path().filename() != "Toppings" && e.path().filename() != "Buffet")
            fs::create_directory_symlink(e.path(), root / e.path().filename());
    fs::copy(packaged / "Toppings", root / "Toppings", fs::copy_options::recursive);
    fs::copy(packaged / "Buffet", root / "Buffet", fs::copy_options::recursive);
    auto toppings = ReadJson(root / "Toppings/toppings.json");
    for (auto& t : toppings)
        if (t["name"] == "ice") t["shape"] = 5;
    std::ofstream(root / "Toppings/toppings.json") << toppings.dump(2);
    auto steps = ReadJson(root / "Buffet/steps.json");
    bool changed = false;
    for (auto& s : steps["steps"])
        if (s.is_object())
            for (auto& item : s["items"])
                if (!changed && item.value("spin", false)) item["spin"] = "yes", changed = true;
    ASSERT_TRUE(changed);
    std::ofstream(root / "Buffet/steps.json") << steps.dump(2);
    engine::Resources::SetRoot(root.string());

    {
        app_test::GameRun run("tiltandsip-bad-content/data", "", R"({"Time_Inter": "20"})");
        ASSERT_TRUE(run.Start());
        run.RunUntil(3.0);
        ASSERT_NE(game::GameManager::Instant(), nullptr) << "the game scene was built";
        EXPECT_EQ(run.log.Count(R"(Toppings/toppings.json: ice: "shape" is not a text, entry skipped)",
                                engine::LogLevel::Error),
                  run.log.Count("Toppings/toppings.json: ice:")) << run.log.Text();
        EXPECT_TRUE(run.log.Contains(R"(Toppings/toppings.json: ice: "shape" is not a text, entry skipped)"));
        EXPECT_TRUE(run.log.Contains(R"(: "spin" is not true or false, entry skipped)")) << run.log.Text();
        EXPECT_TRUE(run.log.Contains("Buffet/steps.json: step "));
        EXPECT_EQ(game::ContentLibrary::LoadToppings().size(), toppings.size() - 1) << "every other topping stays";
    }
    engine::Resources::SetRoot("");
    fs::remove_all(root);
}

TEST(BadContentRunTest, QuittingDoesNotWaitForAStalledRemoteConfigFetch) {
    test_support::StalledServer server;
    ASSERT_GT(server.Port(), 0);
    // Should quitting wait on the server, this lets it go after a while so the test ends.
    bool watchdogReleased = false;
    std::thread watchdog([&] {
        if (!server.WaitForRelease(std::chrono::seconds(30))) {
            watchdogReleased = true;
            server.Release();
        }
    });

    {
        app_test::GameRun run("tiltandsip-stalled-fetch/data", "", "{}");
        run.AddServices({{"remoteconfig", {{"source", server.Url()}, {"http_timeout_ms", 600000}}}});
        ASSERT_TRUE(run.Start());
        run.RunUntil(2.0);
        EXPECT_TRUE(server.WaitForRequest(std::chrono::seconds(10))) << "the fetch reached the server";
    }  // the run ends here, the fetch still unanswered
    server.Release();
    watchdog.join();
    EXPECT_FALSE(watchdogReleased) << "quitting waited for the stalled fetch";
}

} // namespace
