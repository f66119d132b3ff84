/*
 * Builds a small scene with the root component, its master library and fake child libraries, runs
 * it frame by frame, and checks what the user or the services would notice. BuildRoot wires the
 * objects before a frame has run; a test then changes fields, calls Frame so the creation and
 * start hooks see them, and only afterwards looks at results. The fakes write to one shared
 * journal, which together with the captured log shows the order of start-up. The last test needs
 * no scene: it runs the static file checks on a temporary folder.
 */
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/IChildLib.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/MasterLib.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/rating/RateController.h"
#include "sdk/mobileads/IMobileAds.h"
#include "sdk/network/Network.h"
#include "sdk/permissions/Permissions.h"
#include "sdk/social/Social.h"

#include "engine/core/Time.h"
#include "engine/input/InputBackend.h"
#include "engine/prefs/PlayerPrefs.h"

#include "framework/ServicesScene.h"

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <stdexcept>

using namespace ZOLT;

namespace {

// Shared by FakeLib and StateListener, in the order things happened. An entry is the object's
// name, the event and, for libraries, the frame number, as in "A init 3". SetUp empties it, so a
// test may rely on exact sizes and indices.
std::vector<std::string> g_journal;

/// A child library that reports done at once, from a later frame, or throws.
class FakeLib : public engine::Component, public IChildLib {
    ENGINE_COMPONENT(FakeLib)
public:
    // Read inside Init, not at creation, so BuildRoot can set it after AddComponent as long as no
    // frame has run yet.
    enum class Mode { Now, NextFrame, Throws } mode = Mode::Now;
    void Init(std::function<void()> done) override {
        // Written before the mode is looked at, so a library that throws still leaves its init
        // entry.
        g_journal.push_back(gameObject().name + " init " + std::to_string(engine::Time::FrameCount()));
        if (mode == Mode::Throws) throw std::runtime_error("boom");
        // Calls back on the caller's own stack, before Init has returned. This mode leaves no
        // "done" entry in the journal; only Update writes one.
        if (mode == Mode::Now) done();
        else pending_ = std::move(done);
    }
    void Update() override {
        if (!pending_) return;
        // The callback is moved out and pending_ emptied before the call. A moved-from
        // std::function has no guaranteed state, so the explicit nullptr is what keeps the next
        // Update from reporting again, and clearing first keeps a callback stored during done()
        // from being wiped.
        auto done = std::move(pending_);
        pending_ = nullptr;
        // Must come before done(): in an ordered start that call can run the next library's Init,
        // whose entry has to follow this one.
        g_journal.push_back(gameObject().name + " done " + std::to_string(engine::Time::FrameCount()));
        done();
    }

private:
    std::function<void()> pending_;
};

/// Receives app-state changes like the mediator does.
class StateListener : public engine::Component, public IAppStateChange {
    ENGINE_COMPONENT(StateListener)
public:
    void OnAppStateChanged(sdk::AppState s) override { g_journal.push_back(gameObject().name + " " + sdk::AppStateName(s)); }
};

// Opens up the backend's inherited input state, so a test can put fingers down and lift them
// itself.
class TouchPad : public engine::InputBackend {
public:
    engine::InputState& Feed() { return state_; }
};

class ZOLT3rdLibTest : public ServicesScene {
protected:
    // Saved preferences are wiped because the tests expect an open count of 0 and no stored
    // rating. The 100 ms social delay is long enough for a test to look once before the SDK is
    // activated and once after.
    void SetUp() override {
        ServicesScene::SetUp();
        g_journal.clear();
        engine::PlayerPrefs::DeleteAll();
        Configure(R"({"analytics": {"latency_ms": 0}, "remoteconfig": {"fetch_latency_ms": 0, "activate_latency_ms": 0},
                      "social": {"init_latency_ms": 100}})");
    }
    /// Root with MasterLib and the named child libraries (in list order), before the first frame.
    void BuildRoot(const std::vector<std::pair<std::string, FakeLib::Mode>>& libs, bool ordered) {
        // The order of libs becomes the order of _childLibs, which is the order an ordered start
        // follows. Nothing here runs a frame, so the caller can still add objects and set fields
        // on root before its hooks run.
        services = h->Create("Services");
        services->AddComponent<MainThreadQueue>();
        services->AddComponent<FireBaseManager>();
        rootObject = h->Create("ZOLT");
        root = rootObject->AddComponent<ZOLT3rdLib>();
        auto* masterObject = h->Create("MasterLib", &rootObject->transform());
        master = masterObject->AddComponent<MasterLib>();
        master->_isInitByOrder = ordered;
        for (auto& [name, mode] : libs) {
            auto* g = h->Create(name, &masterObject->transform());
            g->AddComponent<FakeLib>()->mode = mode;
            root->_childLibs.emplace_back(g);
        }
        // Hidden from the start, so a later ActiveSelf() of true can only come from the update
        // rule.
        popup = h->Create("ForceUpdate");
        popup->SetActive(false);
        no = h->Create("No")->AddComponent<engine::Button>();
        panel = h->Create("Panel")->AddComponent<engine::Button>();
        root->_popupForceUpdate = popup;
        root->_forceUpdateNo = no;
        root->_forceUpdateBlackPanel = panel;
    }

    engine::GameObject* services = nullptr;
    engine::GameObject* rootObject = nullptr;
    ZOLT3rdLib* root = nullptr;
    MasterLib* master = nullptr;
    engine::GameObject* popup = nullptr;
    engine::Button* no = nullptr;
    engine::Button* panel = nullptr;
};

TEST_F(ZOLT3rdLibTest, CreationWritesTheReportAndCountsTheOpenApp) {
    // The old text shows whether the report replaces the file or is appended to it. The temporary
    // stream closes at the end of this statement, so the text is on disk before the root is
    // created.
    std::ofstream(h->DataDir() + "/report.txt") << "stale text from an earlier run";
    BuildRoot({}, false);
    h->Frame();
    std::ifstream in(h->DataDir() + "/report.txt");
    std::string report((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(report.find("Tilt & Sip build report"), std::string::npos);
    EXPECT_EQ(report.find("stale"), std::string::npos);
    EXPECT_EQ(root->countOpenApp(), 0);
    EXPECT_EQ(root->_masterLib.Get(), master);
    EXPECT_EQ(master->kestan3RdLib.Get(), root);
}

TEST_F(ZOLT3rdLibTest, AReportFileThatCannotBeWrittenIsSwallowedWithoutAMessage) {
    // Opening a directory for writing fails even for a privileged user, which permission bits
    // would not ensure. The inner folder also keeps a plain remove of the path from succeeding.
    std::filesystem::create_directories(h->DataDir() + "/report.txt/taken");   // a folder in its place
    BuildRoot({}, false);
    h->Frame();
    EXPECT_TRUE(std::filesystem::is_directory(h->DataDir() + "/report.txt"));
    EXPECT_FALSE(h->log.Contains("report")) << h->log.Text();
    EXPECT_EQ(root->countOpenApp(), 0) << "the rest of the creation hook ran";
}

TEST_F(ZOLT3rdLibTest, FirstFramePreparesTheAppAndStartsTheSocialSdk) {
    BuildRoot({{"Firebase", FakeLib::Mode::Now}}, false);
    h->Frame();
    EXPECT_EQ(h->app.SleepTimeout(), engine::Application::kNeverSleep);
    EXPECT_EQ(h->app.TargetFrameRate(), 120);
    EXPECT_TRUE(sdk::permissions::Permissions::Get().HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"));
    // The index is exact: one more permission call ahead of the request would shift it and fail
    // this line.
    EXPECT_EQ(sdk::permissions::Permissions::Get().Calls()[1], "RequestUserPermission(android.permission.POST_NOTIFICATIONS)");
    // SetUp gave the social SDK 100 ms to start, so one frame is too early and the 0.15 seconds
    // that follow are enough.
    EXPECT_EQ(sdk::social::Social::Get().Activations(), 0);
    h->RunSeconds(0.15);
    EXPECT_EQ(sdk::social::Social::Get().Activations(), 1);
    h->RunFrames(2);
    EXPECT_EQ(h->log.Count("=====> <color=#00FF00>Init done all!</color> <====="), 1);
}

TEST_F(ZOLT3rdLibTest, OrderedStartWaitsForEachLibrarysDone) {
    BuildRoot({{"A", FakeLib::Mode::NextFrame}, {"B", FakeLib::Mode::Now}}, true);
    h->RunFrames(4);
    // A init, A done, B init. B finishes inside its Init and so adds no entry of its own for done.
    ASSERT_EQ(g_journal.size(), 3u);
    EXPECT_EQ(g_journal[0].rfind("A init ", 0), 0u);
    // Cuts off "A done " and keeps the frame number. B must have started in that very frame: with
    // A done in frame 3, the last entry has to be "B init 3".
    const std::string doneFrame = g_journal[1].substr(std::string("A done ").size());
    EXPECT_EQ(g_journal[2], "B init " + doneFrame);
    EXPECT_EQ(h->log.Count("Init done all!"), 1);
}

TEST_F(ZOLT3rdLibTest, OrderedStartStopsAtALibraryThatThrows) {
    BuildRoot({{"A", FakeLib::Mode::Throws}, {"B", FakeLib::Mode::Now}}, true);
    h->RunFrames(3);
    // Compares the journal with a list of its own first entry, which holds only if there is
    // exactly one. The frame number need not be known, and at(0) throws if even A was not started.
    EXPECT_EQ(g_journal, std::vector<std::string>{g_journal.at(0)});
    EXPECT_TRUE(h->log.Contains("boom"));
    EXPECT_FALSE(h->log.Contains("Init done all!"));
}

TEST_F(ZOLT3rdLibTest, OrderedStartWithNoLibrariesIsDoneAtOnce) {
    BuildRoot({}, true);
    h->Frame();
    EXPECT_EQ(h->log.Count("Init done all!"), 1);
}

TEST_F(ZOLT3rdLibTest, AllAtOnceLogsAThrowingLibraryAndNeverFinishes) {
    // The throwing library stands between the two others, so C's entries prove that the loop goes
    // on after an exception.
    BuildRoot({{"A", FakeLib::Mode::Now}, {"Bad", FakeLib::Mode::Throws}, {"C", FakeLib::Mode::NextFrame}}, false);
    h->RunFrames(5);
    EXPECT_EQ(g_journal.size(), 4u);  // A, Bad and C started in the same frame; C reported later
    EXPECT_EQ(h->log.Count("==> Init child lib Bad error: std::runtime_error: boom <==", engine::LogLevel::Error), 1);
    // A and C reported and Bad cannot, so the count stays at two of three and the final message is
    // not logged.
    EXPECT_EQ(master->_doneLib.size(), 2u);
    EXPECT_FALSE(h->log.Contains("Init done all!"));
}

TEST_F(ZOLT3rdLibTest, AllAtOnceFinishesWhenEveryLibraryReported) {
    BuildRoot({{"A", FakeLib::Mode::Now}, {"C", FakeLib::Mode::NextFrame}}, false);
    h->RunFrames(4);
    EXPECT_EQ(h->log.Count("Init done all!"), 1);
}

TEST_F(ZOLT3rdLibTest, ForceUpdateRule) {
    // Taken from the running app, so the cases with an equal version hold whatever the build's
    // version is.
    const std::string v = h->app.Version();
    struct Case {
        std::string value;
        bool popup;
        // Expected on each of the two buttons, "No" and the black panel, not as a sum.
        int quitListeners;
        bool error;
    };
    // The two fields act separately: the version decides on the popup, while force adds the quit
    // listeners even when the version is equal and no popup shows. An absent or non-text version
    // brings up the popup, and the text "yes" does not count as true. The last four are refused
    // with one error and change nothing: no JSON, a list instead of an object, nesting too deep,
    // and text too long.
    const Case cases[] = {
        {R"({"version": ")" + v + R"(", "force": false})", false, 0, false},
        {R"({"version": "9.9.9", "force": false})", true, 0, false},
        {R"({"version": "9.9.9", "force": true})", true, 1, false},
        {R"({"version": ")" + v + R"(", "force": true})", false, 1, false},
        {R"({"force": true})", true, 1, false},
        {R"({"version": 1.5, "force": "yes"})", true, 0, false},
        {"not json", false, 0, true},
        {"[1, 2]", false, 0, true},
        {"{\"version\": \"9\", \"x\": [[[[[[1]]]]]]}", false, 0, true},
        {"{\"version\": \"" + std::string(5000, 'a') + "\"}", false, 0, true},
    };
    BuildRoot({}, false);
    h->Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 60));
        // One root serves every case, so popup, listeners and log are reset to make the counts
        // below belong to this case alone.
        popup->SetActive(false);
        no->onClick.RemoveAllListeners();
        panel->onClick.RemoveAllListeners();
        h->log.Clear();
        root->ApplyForceUpdate(c.value);
        EXPECT_EQ(popup->ActiveSelf(), c.popup);
        EXPECT_EQ(no->onClick.ListenerCount(), c.quitListeners);
        EXPECT_EQ(panel->onClick.ListenerCount(), c.quitListeners);
        EXPECT_EQ(h->log.Count("===>Error on set forceupdate popup!<==== ", engine::LogLevel::Error), c.error ? 1 : 0);
    }
    // Applying a forced update only attaches the listeners. Quitting waits for a press, which the
    // lines below perform.
    EXPECT_FALSE(h->app.QuitRequested());
    root->ApplyForceUpdate(R"({"version": "9.9.9", "force": true})");
    no->Press();
    EXPECT_TRUE(h->app.QuitRequested());
}

TEST_F(ZOLT3rdLibTest, RemoteForceUpdateArrivesAfterActivation) {
    const std::string path = h->DataDir() + "/rc.json";
    // The remote value is itself JSON kept as text, hence the escaped quotes: the outer file is
    // parsed first and the inner text later by the update rule.
    std::ofstream(path) << R"({"FORCE_UPDATE": "{\"version\": \"0.0.1\", \"force\": true}"})";
    // Takes the place of the settings from SetUp, before the services exist. The fetch takes 2
    // seconds, so the popup must be hidden after 1.5 seconds and visible after 3.5.
    Configure(R"({"analytics": {"latency_ms": 0}, "remoteconfig": {"source": ")" + path + R"(", "fetch_latency_ms": 2000}})");
    BuildRoot({}, false);
    h->Frame();
    services->GetComponent<FireBaseManager>()->Init(nullptr);
    h->RunSeconds(1.5);
    EXPECT_FALSE(popup->ActiveSelf());
    h->RunSeconds(2.0);
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(no->onClick.ListenerCount(), 1);
}

TEST_F(ZOLT3rdLibTest, RatingPopupIsOfferedOnlyBeforeTheUserRated) {
    BuildRoot({}, false);
    auto* rateObject = h->Create("Rate");
    root->_popupRate = rateObject->AddComponent<RateController>();
    rateObject->SetActive(false);
    h->Frame();
    int calls = 0;
    // The callbacks add 1, 10 and 100, so the sum tells which of them ran.
    root->ShowPopUpRate(true, [&](bool) { ++calls; });
    EXPECT_TRUE(rateObject->ActiveSelf());
    // Hides the popup but still replaces the callback: the call below gives 10, not 1 or 11.
    root->ShowPopUpRate(false, [&](bool) { calls += 10; });
    EXPECT_FALSE(rateObject->ActiveSelf());
    root->_popupRate->_callback(true);
    EXPECT_EQ(calls, 10);
    // With a stored rating the next request neither shows the popup nor installs its callback. The
    // second callback is still in place and adds another 10, which makes 20 and not 110.
    engine::PlayerPrefs::SetInt("RATE", 1);
    root->ShowPopUpRate(true, [&](bool) { calls += 100; });
    EXPECT_FALSE(rateObject->ActiveSelf());
    root->_popupRate->_callback(true);
    EXPECT_EQ(calls, 20);
}

TEST_F(ZOLT3rdLibTest, StoreLinkAndQuit) {
    BuildRoot({}, false);
    h->Frame();
    root->GotoMarket();
    ASSERT_EQ(h->app.OpenedURLs().size(), 1u);
    EXPECT_EQ(h->app.OpenedURLs()[0], "market://details?id=" + h->app.PackageId());
    root->CloseApplication();
    EXPECT_TRUE(h->app.QuitRequested());
}

TEST_F(ZOLT3rdLibTest, AppStateChangesReachTheOtherListenersAndAreReported) {
    BuildRoot({}, false);
    h->Create("Mediator")->AddComponent<StateListener>();
    rootObject->AddComponent<StateListener>();  // on the root's own object: skipped
    // The listener exists but its object is inactive, so it is passed over and the journal holds
    // only the mediator's entries.
    auto* hidden = h->Create("Hidden");
    hidden->AddComponent<StateListener>();
    hidden->SetActive(false);
    h->Frame();
    services->GetComponent<FireBaseManager>()->Init(nullptr);
    root->OnAppStateChanged(sdk::AppState::Background);
    root->OnAppStateChanged(sdk::AppState::Foreground);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"Mediator Background", "Mediator Foreground"}));
    h->RunSeconds(1.2);
    auto names = EventNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "on_game_out_focus");
    EXPECT_EQ(names[1], "on_game_resume_focus");
    EXPECT_EQ(Analytics()[0]["params"]["id_screen"], "none");
}

TEST_F(ZOLT3rdLibTest, DeveloperGestureOpensTheNoticePanelAfterFiveTaps) {
    TouchPad pad;
    // The engine is handed the address of a local object, so it has to be removed again before the
    // test returns.
    h->engine.AddSystem(&pad);
    BuildRoot({}, false);
    root->_isShowDebug = true;
    auto* noti = h->Create("Noti");
    noti->SetActive(false);
    root->_notiDebug = noti;
    h->Frame();
    auto& in = pad.Feed();
    // Three fingers stay down as the held part of the gesture. Holding them for several frames
    // must not count as a tap; only the fourth finger does.
    in.FingerDown(0, {0, 480});
    in.FingerDown(1, {540, 480});
    in.FingerDown(2, {540, -400});
    h->RunFrames(3);
    EXPECT_EQ(root->_devTapCount, 0);
    // Down and up are fed in separate frames so that each round is a tap of its own. The five taps
    // log 4, 3, 2, 1 and 0 steps left; the last one opens the panel and sets the counter back to
    // 0.
    for (int tap = 0; tap < 5; ++tap) {
        in.FingerDown(3, {270, 480});
        h->Frame();
        in.FingerUp(3, {270, 480});
        h->Frame();
    }
    for (int step : {4, 3, 2, 1, 0})
        EXPECT_EQ(h->log.Count(fmt::format("==>You're away {0} step to dev mode <==", step)), 1) << step;
    EXPECT_EQ(root->_devTapCount, 0);
    EXPECT_TRUE(noti->ActiveSelf());
    in.FingerUp(2, {540, -400});
    h->Frame();
    h->Frame();
    EXPECT_EQ(root->_devTapCount, 0);
    h->engine.RemoveSystem(&pad);
}

TEST_F(ZOLT3rdLibTest, NoInternetIndicatorFollowsTheNetwork) {
    BuildRoot({}, false);
    auto* indicator = h->Create("NoInternet");
    root->_noInternetDebug = indicator;
    h->Frame();
    // The object was created active, so the first frame online must already have hidden it.
    EXPECT_FALSE(indicator->ActiveSelf());
    sdk::network::Network::Get().SetOnline(false);
    h->Frame();
    EXPECT_TRUE(indicator->ActiveSelf());
    sdk::network::Network::Get().SetOnline(true);
    h->Frame();
    EXPECT_FALSE(indicator->ActiveSelf());
}

} // namespace

namespace {

TEST_F(ZOLT3rdLibTest, GetSubLibKeepsOnlyChildLibrariesInOrder) {
    BuildRoot({{"A", FakeLib::Mode::Now}}, false);
    auto& holder = master->gameObject().transform();
    h->Create("NotALib", &holder);
    h->Create("B", &holder)->AddComponent<FakeLib>();
    // The list is emptied so that GetSubLib has to rebuild it from the holder's children: A,
    // NotALib and B, in that order.
    root->_childLibs.clear();
    root->_isAutoInit = false;
    h->Frame();
    root->GetSubLib();
    h->Frame();
    std::vector<std::string> names;
    for (auto& lib : root->ChildLibs()) names.push_back(lib->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    // NotALib is gone from the hierarchy as well as from the list. A frame runs before this check,
    // which leaves room for a removal that takes effect late.
    EXPECT_EQ(holder.ChildCount(), 2);
}

TEST(ZOLT3rdLibDesignToolsTest, FirebaseFilesBelowTheDataFolder) {
    engine::LogCapture log;
    // The process id keeps test processes running at the same time out of each other's folder, and
    // remove_all clears leftovers from a run that had the same id.
    const auto dir = std::filesystem::temp_directory_path() / ("zolt-tools-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    EXPECT_FALSE(ZOLT3rdLib::CheckFirebaseJS(dir.string()));
    EXPECT_TRUE(log.Contains("==>Project doesnt contain google-services.json. Firebase may not work!!!!!<=="));
    std::ofstream(dir / "a" / "google-services.json") << "{}";
    // The name only has to contain the expected file name, as the "my-" in front shows. The files
    // lie one level down, so the search must enter subfolders.
    std::ofstream(dir / "a" / "my-google-services.xml") << "<x/>";
    EXPECT_TRUE(ZOLT3rdLib::CheckFirebaseJS(dir.string()));
    EXPECT_EQ(ZOLT3rdLib::CheckFirebaseXml(dir.string()), (dir / "a" / "my-google-services.xml").generic_string());
    // A second match turns both answers around: the JSON check goes from true to false, and the
    // XML lookup returns an empty string instead of choosing one of the two.
    std::ofstream(dir / "b" / "google-services.json") << "{}";
    std::ofstream(dir / "b" / "google-services.xml") << "<x/>";
    log.Clear();
    EXPECT_FALSE(ZOLT3rdLib::CheckFirebaseJS(dir.string()));
    EXPECT_TRUE(log.Contains("==>Project contain more than one file google-services.json: \n"));
    EXPECT_EQ(ZOLT3rdLib::CheckFirebaseXml(dir.string()), "");
    EXPECT_TRUE(log.Contains("==>Project error google-services.xml. Firebase may not work wrong!!!!!<=="));
    std::filesystem::remove_all(dir);
}

} // namespace
