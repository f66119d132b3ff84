/*
 * Serves asset bundles from an HTTP server on the local machine and checks what the two loaders
 * make of them: BundleColorLoader colours a label from a text asset, and BundleWebLoader puts a
 * sprite into an image. A test chooses the served bytes, points the loaders at the server and then
 * runs frames until they report IsDone. h.Frame() lets running transfers finish first, so tests
 * whose server never answers call h.engine.Frame() instead, which does not wait. The served bytes
 * are shared between the test and the server's threads and are guarded by a mutex.
 */
#include "support/ClosedPort.h"
#include "support/LoopbackServer.h"
#include "support/SceneHarness.h"

#include "engine/core/GameObject.h"
#include "engine/net/AssetBundleRequest.h"
#include "engine/net/AssetBundleWriter.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bundles/BundleColorLoader.h"
#include "game/bundles/BundleWebLoader.h"
#include "game/play/CONSTANTS.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

using game::BundleColorLoader;
using game::BundleWebLoader;

namespace {

// The colour labels start with. None of the colour texts in these tests produces it, so a label
// that is still blue was not touched.
const engine::Color kBlue{0, 0, 1, 1};
const char* const kPath = "/testAssetBundle/uievent";

// Binary mode keeps the PNG bytes as they are on every platform. A file that can't be opened gives
// an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class BundleLoaderTest : public ::testing::Test {
protected:
    BundleLoaderTest() {
        png = ReadFile(engine::Resources::ResolveFile("Sprites/Toppings/ice", {".png"}));
        engine::AssetBundleWriter w("uievent");
        w.AddText("color", "FF0000").AddSprite("BundledObject", png);
        Serve(w.Bytes());
        // The handler reads body anew for every request, so a test can call Serve() between
        // downloads to change the answer. It runs on a server thread, hence the lock.
        server.http.Get(kPath, [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(body, "application/octet-stream");
        });
        server.http.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    }

    void Serve(std::string bytes) {
        std::lock_guard lock(mutex);
        body = std::move(bytes);
    }

    /// A label with a loader, configured while its object is inactive: the loader's creation
    /// (and its download) comes when the object is activated.
    BundleColorLoader* ColorLoader(const std::string& url, const std::string& asset) {
        auto* g = h.Create("Label");
        g->SetActive(false);
        g->AddComponent<engine::Text>()->color = kBlue;
        auto* loader = g->AddComponent<BundleColorLoader>();
        loader->bundleUrl = url;
        loader->assetName = asset;
        g->SetActive(true);
        return loader;
    }

    /// Runs frames (each lets the transfers finish first) until every loader is done.
    template <class... L>
    void RunUntilDone(L*... loaders) {
        // Twenty frames are the upper bound, so a loader that never ends fails the test instead of
        // hanging it. A failed ASSERT leaves only this helper, and the calling test goes on after
        // it.
        for (int i = 0; i < 20 && !(loaders->IsDone && ...); ++i) h.Frame();
        ASSERT_TRUE((loaders->IsDone && ...)) << h.log.Text();
    }

    static engine::Color LabelColor(BundleColorLoader* l) { return l->GetComponent<engine::Text>()->color; }

    testing_support::SceneHarness h;
    testing_support::LoopbackServer server;
    std::mutex mutex;
    std::string body;
    std::string png;
};

TEST_F(BundleLoaderTest, DefaultsPointAtTheBundleServer) {
    BundleColorLoader color;
    BundleWebLoader web;
    EXPECT_EQ(color.bundleUrl, game::CONSTANTS::BundleURL);
    EXPECT_EQ(web.bundleUrl, game::CONSTANTS::BundleURL);
    // Ties the path served by the fixture to the one in the game's own address, so the two can't
    // drift apart unnoticed.
    EXPECT_NE(game::CONSTANTS::BundleURL.find(kPath), std::string::npos);
    EXPECT_EQ(color.assetName, "color");
    EXPECT_EQ(web.assetName, "BundledObject");
    EXPECT_FALSE(color.IsDone);
    EXPECT_EQ(web.SpriteLoaded(), nullptr);
}

// Each text gets a "#" in front and is then parsed as a whole. "FF000080" becomes "#FF000080",
// whose last pair is the alpha, 0x80 = 128 of 255. In the short forms each digit is doubled, so
// "0F08" reads as 00, FF, 00, 88. "FF00" is therefore not a cut-off red but a four-digit colour,
// yellow with alpha 0. Seven digits match no form.
TEST_F(BundleLoaderTest, ColourTextIsReadAsHashPlusItsWholeContent) {
    struct Case {
        const char* text;
        bool applies;
        engine::Color want;
    };
    const Case cases[] = {
        {"FF0000", true, {1, 0, 0, 1}},
        {"FF000080", true, {1, 0, 0, 128.0f / 255.0f}},
        {"F00", true, {1, 0, 0, 1}},
        {"0F08", true, {0, 1, 0, 0x88 / 255.0f}},
        {"red", false, {}},
        {"FF0000\n", false, {}},  // not trimmed
        {" FF0000", false, {}},
        {"#FF0000", false, {}},   // "##FF0000"
        {"FF00", true, {1, 1, 0, 0}},
        {"FF00000", false, {}},
        {"", false, {}},
    };
    engine::AssetBundleWriter w("uievent");
    // All the cases travel in one bundle as assets "c0" to "c10", and each loader picks its own by
    // name.
    for (size_t i = 0; i < std::size(cases); ++i) w.AddText("c" + std::to_string(i), cases[i].text);
    Serve(w.Bytes());
    std::vector<BundleColorLoader*> loaders;
    for (size_t i = 0; i < std::size(cases); ++i) loaders.push_back(ColorLoader(server.Url(kPath), "c" + std::to_string(i)));
    // Runs a fixed number of frames instead of stopping at the first failure, so an unfinished
    // loader is reported together with the text of its case.
    for (int i = 0; i < 20; ++i) h.Frame();

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::PrintToString(std::string(cases[i].text)));
        EXPECT_TRUE(loaders[i]->IsDone);
        if (cases[i].applies) {
            EXPECT_EQ(loaders[i]->c, cases[i].want);
            EXPECT_EQ(LabelColor(loaders[i]), cases[i].want);
        } else {
            EXPECT_EQ(LabelColor(loaders[i]), kBlue);
            EXPECT_EQ(loaders[i]->c, engine::Color{});
        }
    }
    // A text that is no colour is still a successful download, so it must not be logged as a
    // failed one.
    EXPECT_FALSE(h.log.Contains("Failed to download")) << h.log.Text();
}

TEST_F(BundleLoaderTest, SpriteGoesIntoTheImageAndIsKeptWithoutOne) {
    auto* withImage = h.Create("Picture");
    auto* image = withImage->AddComponent<engine::Image>();
    auto* a = withImage->AddComponent<BundleWebLoader>();
    auto* b = h.Create("Bare")->AddComponent<BundleWebLoader>();
    // Both addresses are set before the first frame runs, so the loaders download from the test
    // server and not from their default address.
    a->bundleUrl = b->bundleUrl = server.Url(kPath);
    RunUntilDone(a, b);

    ASSERT_NE(a->SpriteLoaded(), nullptr);
    EXPECT_EQ(image->sprite, a->SpriteLoaded());
    EXPECT_EQ(a->SpriteLoaded()->name(), "BundledObject");
    EXPECT_FALSE(a->SpriteLoaded()->IsPlaceholder());
    auto expected = engine::Resources::LoadTexture("Sprites/Toppings/ice");
    EXPECT_EQ(a->SpriteLoaded()->texture()->width(), expected->width());
    // Comparing all pixels with the texture loaded straight from the file shows that the PNG came
    // through the bundle and the download unchanged.
    EXPECT_EQ(a->SpriteLoaded()->texture()->Pixels().rgba, expected->Pixels().rgba);
    ASSERT_NE(b->SpriteLoaded(), nullptr);  // no image on its object, the sprite is loaded all the same
    EXPECT_EQ(b->SpriteLoaded()->texture()->width(), expected->width());
}

// A failed transfer must still set IsDone, or RunUntilDone would run out of frames. The refused
// connection logs one error, and the 404 answer logs two, one for each loader that asked for
// "/missing".
TEST_F(BundleLoaderTest, FailuresAreLoggedAndEndTheAttempt) {
    testing_support::ClosedPort closed;
    ASSERT_NE(closed.port, 0);
    auto* down = ColorLoader(closed.Url(kPath), "color");
    auto* missing = ColorLoader(server.Url("/missing"), "color");
    auto* web = h.Create("Picture")->AddComponent<BundleWebLoader>();
    web->bundleUrl = server.Url("/missing");
    RunUntilDone(down, missing, web);

    EXPECT_EQ(h.log.Count("Couldn't connect to server", engine::LogLevel::Error), 1) << h.log.Text();
    EXPECT_EQ(h.log.Count("HTTP/1.1 404 Not Found", engine::LogLevel::Error), 2);
    EXPECT_EQ(LabelColor(down), kBlue);
    EXPECT_EQ(LabelColor(missing), kBlue);
    EXPECT_EQ(web->SpriteLoaded(), nullptr);
}

// The bodies are a text that is not JSON, an empty answer, a bundle with version 2, and one whose
// format is a number instead of a string. The transfer itself succeeds each time, so the error has
// to come from reading the bundle.
TEST_F(BundleLoaderTest, DownloadThatIsNoBundleLogsFailedToDownload) {
    for (const char* bytes : {"hello", "", R"({"format":"tiltandsip-bundle","version":2,"assets":{}})",
                              R"({"format":5,"version":1,"assets":{}})"}) {
        SCOPED_TRACE(bytes);
        // The log is cleared in each round, so the count of 1 below belongs to the current body
        // alone.
        h.log.Clear();
        Serve(bytes);
        auto* loader = ColorLoader(server.Url(kPath), "color");
        RunUntilDone(loader);
        EXPECT_EQ(h.log.Count("Failed to download color", engine::LogLevel::Error), 1) << h.log.Text();
        EXPECT_EQ(LabelColor(loader), kBlue);
    }
}

TEST_F(BundleLoaderTest, ServerThatNeverAnswersOrDripsEndsBothLoadersAtTheTimeOut) {
    server.Hold("/silent");
    // The drip's gate outlives this test: the server thread may still be leaving the handler.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool released = false;
    };
    // Both lambdas hold the gate by shared pointer, so it lives as long as the last of them.
    auto gate = std::make_shared<Gate>();
    server.http.Get("/drip", [gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [gate](size_t offset, httplib::DataSink& sink) {
            // The first call has offset 0 and sends one byte. The next call arrives with offset 1
            // and blocks at the gate, which leaves the client with an unfinished answer.
            if (offset == 0) return sink.write("{", 1);  // one byte, then nothing more
            std::unique_lock lock(gate->mutex);
            gate->cv.wait(lock, [&] { return gate->released; });
            return false;
        });
    });
    auto* color = ColorLoader(server.Url("/silent"), "color");
    auto* web = h.Create("Picture")->AddComponent<BundleWebLoader>();
    web->bundleUrl = server.Url("/drip");
    // The transfers hang, so these frames do not wait for workers.
    h.engine.Frame();
    // The limit is 240000 ms, so the clock first moves 239 s, where both loaders must still be
    // waiting, and then one more second to reach 240 s. The clock is moved by hand, so the test
    // does not wait that long.
    h.clock.AdvanceSeconds(engine::AssetBundleRequest::kTimeoutMs / 1000.0 - 1.0);
    h.engine.Frame();
    EXPECT_FALSE(color->IsDone);
    EXPECT_FALSE(web->IsDone);
    h.clock.AdvanceSeconds(1.0);
    h.SettleWorkers();  // the transfers notice the limit and end
    h.engine.Frame();
    EXPECT_TRUE(color->IsDone);
    EXPECT_TRUE(web->IsDone);
    EXPECT_EQ(h.log.Count("timed out after 240000 ms", engine::LogLevel::Error), 2) << h.log.Text();
    EXPECT_EQ(LabelColor(color), kBlue);
    EXPECT_EQ(web->SpriteLoaded(), nullptr);
    {
        std::lock_guard lock(gate->mutex);
        // The flag is set under the mutex, so a handler that has just tested it and is about to
        // wait can't miss the notification.
        gate->released = true;
    }
    gate->cv.notify_all();
}

// The download and the bundle are both good here, and only the lookup inside the bundle fails. The
// loaders still finish, the label and the sprite stay as they were, and the log names the asset
// instead of reporting a failed download.
TEST_F(BundleLoaderTest, AssetMissingOrOfTheOtherKindLeavesTheTargetAlone) {
    auto* noSuchText = ColorLoader(server.Url(kPath), "nothing");
    auto* spriteAsText = ColorLoader(server.Url(kPath), "BundledObject");
    auto* textAsSprite = h.Create("Picture")->AddComponent<BundleWebLoader>();
    textAsSprite->bundleUrl = server.Url(kPath);
    textAsSprite->assetName = "color";
    RunUntilDone(noSuchText, spriteAsText, textAsSprite);
    EXPECT_EQ(LabelColor(noSuchText), kBlue);
    EXPECT_EQ(LabelColor(spriteAsText), kBlue);
    EXPECT_EQ(textAsSprite->SpriteLoaded(), nullptr);
    EXPECT_TRUE(h.log.Contains("no asset \"nothing\""));
    EXPECT_FALSE(h.log.Contains("Failed to download"));
}

TEST_F(BundleLoaderTest, LoaderDestroyedMidDownloadReleasesTheRequest) {
    server.Hold("/held");
    auto* loader = ColorLoader(server.Url("/held"), "color");
    // The transfer hangs, so these frames do not wait for workers.
    h.engine.Frame();
    engine::Destroy(&loader->gameObject());
    h.engine.Frame();  // the routine ends with its object; its request aborts the transfer
    EXPECT_EQ(h.engine.RunningRoutines(), 0u);
    // The held answer is released and the workers settle before the log is read, so a late error
    // from the aborted transfer would still be noticed.
    server.Release();
    h.SettleWorkers();
    EXPECT_FALSE(h.log.Contains("Failed to download"));
}

} // namespace
