// The game scene on content and services a tester might break: wrongly typed members in the
// packaged catalogues, and a remote-configuration server that takes the request and never answers.
#include "GameRun.h"

#include "engine/resources/Resources.h"
#include "game/scene/ContentLibrary.h"
#include "game/play/GameManager.h"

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
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool arrived = false, released = false;
    };
    auto gate = std::make_shared<Gate>();
    httplib::Server server;
    server.Get("/stalled", [gate](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(gate->mutex);
        gate->arrived = true;
        gate->cv.notify_all();
        gate->cv.wait(lock, [&] { return gate->released; });
        res.status = 503;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    // Should quitting wait on the server, this lets it go after a while so the test ends.
    bool watchdogReleased = false;
    std::thread watchdog([&] {
        std::unique_lock lock(gate->mutex);
        if (!gate->cv.wait_for(lock, std::chrono::seconds(30), [&] { return gate->released; })) {
            watchdogReleased = true;
            gate->released = true;
            gate->cv.notify_all();
        }
    });

    {
        app_test::GameRun run("tiltandsip-stalled-fetch/data", "", "{}");
        run.AddServices({{"remoteconfig",
                          {{"source", "http://127.0.0.1:" + std::to_string(port) + "/stalled"},
                           {"http_timeout_ms", 600000}}}});
        ASSERT_TRUE(run.Start());
        run.RunUntil(2.0);
        std::unique_lock lock(gate->mutex);
        EXPECT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(10), [&] { return gate->arrived; }))
            << "the fetch reached the server";
    }  // the run ends here, the fetch still unanswered
    {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
    }
    gate->cv.notify_all();
    watchdog.join();
    EXPECT_FALSE(watchdogReleased) << "quitting waited for the stalled fetch";
    server.stop();
    serving.join();
}

} // namespace
