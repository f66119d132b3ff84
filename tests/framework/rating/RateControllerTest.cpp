/*
 * Takes the rating popup from being shown, through a choice of stars, to a submit or a refusal,
 * and checks the saved RATE value, the callback and the review flow that follows a top rating.
 * Build wires everything while the popup is inactive, and Show activates it, which fills the stars
 * and starts the delay of the "no thanks" button. Time then has to be run forward before delayed
 * buttons or review steps can be seen. Stars are indexed from 0, so index 4 is the fifth.
 */
#include "framework/core/MainThreadQueue.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/rating/RateController.h"
#include "sdk/review/Review.h"

#include "engine/input/InputBackend.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "sdk/review/LocalReview.h"

#include "framework/ServicesScene.h"

using namespace ZOLT;

namespace {

class RateControllerTest : public ServicesScene {
protected:
    void SetUp() override {
        ServicesScene::SetUp();
        engine::PlayerPrefs::DeleteAll();
    }
    // The service settings must be in place before any object is created. The popup is made
    // inactive before the controller is added, so its fields and callback are set by the time Show
    // activates it.
    void Build(const std::string& services = "{}") {
        Configure(services);
        auto* host = h->Create("ZOLT");
        // The controller's scene needs a root object, but not the start of its child libraries.
        host->AddComponent<ZOLT3rdLib>()->_isAutoInit = false;
        h->Create("Queue")->AddComponent<MainThreadQueue>();
        popup = h->Create("RatePopup");
        popup->SetActive(false);
        stars = h->Create("Stars", &popup->transform());
        for (int i = 0; i < 5; ++i) {
            auto* star = h->Create("Star" + std::to_string(i), &stars->transform());
            auto* filled = h->Create("Filled", &star->transform());
            filled->SetActive(false);
            starObjects.push_back(star);
        }
        noThanks = h->Create("NoThanks", &popup->transform())->AddComponent<engine::Button>();
        noThanks->gameObject().SetActive(false);
        rc = popup->AddComponent<RateController>();
        rc->_delayTimeShowNoButton = 2;
        rc->_noThankButton = noThanks;
        rc->_starManTrans = stars;
        rc->setCallBack([this](bool top) { results.push_back(top); });
        h->Frame();
    }
    void Show() {
        popup->SetActive(true);
        h->Frame();
    }
    // Counts the controller's own list, not the objects made in Build, so it also proves that the
    // controller found the stars below _starManTrans. Each active one adds 1.
    int Filled() {
        int n = 0;
        for (auto& s : rc->_starManager) n += s->ActiveSelf();
        return n;
    }

    engine::GameObject* popup = nullptr;
    engine::GameObject* stars = nullptr;
    std::vector<engine::GameObject*> starObjects;
    engine::Button* noThanks = nullptr;
    RateController* rc = nullptr;
    std::vector<bool> results;
};

TEST_F(RateControllerTest, LowRatingIsStoredWithoutCallbackOrReview) {
    // Up to the fourth star is a low rating: only the fifth asks for the review.
    for (int star : {2, 3}) {
        SCOPED_TRACE(star + 1);
        // Every round needs a new scene and no saved rating. The star pointers must be dropped
        // too: Build appends, so index 2 would otherwise still mean a star of the previous scene.
        Restart(0.05);
        engine::PlayerPrefs::DeleteAll();
        starObjects.clear();
        results.clear();
        Build();
        Show();
        EXPECT_EQ(Filled(), 5);
        rc->ClickChoose(&starObjects[star]->transform());
        EXPECT_EQ(Filled(), star + 1);
        rc->submitRate();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("RATE", 0), 1);
        EXPECT_FALSE(popup->ActiveSelf());
        EXPECT_TRUE(results.empty());
        // The review flow runs over several frames, so a second has to pass before its absence
        // means anything.
        h->RunSeconds(1);
        EXPECT_TRUE(sdk::review::Review::Get().Calls().empty());
        EXPECT_FALSE(h->log.Contains("RequestReviews"));
    }
}

TEST_F(RateControllerTest, UntouchedStarsCountAsTopAndRunTheReviewFlow) {
    Build();
    Show();
    rc->submitRate();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(popup->ActiveSelf());
    h->RunSeconds(3);
    // Steps 4 and 8 are left out because they are the error exits, which the next test covers.
    for (int step : {1, 2, 3, 5, 6, 7, 9})
        EXPECT_EQ(h->log.Count(fmt::format("[Kestan3rdLib]==> RequestReviews-----{} <==", step)), 1) << step;
    EXPECT_FALSE(rc->_playReviewInfo.has_value());
    EXPECT_EQ(sdk::review::Review::Get().Calls().size(), 2u);
}

TEST_F(RateControllerTest, ReviewErrorsAreLoggedByName) {
    Build(R"({"review": {"request_error": "ErrorRequestingFlow"}})");
    Show();
    rc->submitRate();
    h->RunSeconds(1);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> requestFlowOperation-----4-error: ErrorRequestingFlow <==", engine::LogLevel::Error), 1);
    // A failed request ends the flow at step 4, so the launch is not reached. In the second half
    // the request works and the flow ends at step 8 instead.
    EXPECT_FALSE(h->log.Contains("RequestReviews-----5"));

    Restart(0.05);
    Build(R"({"review": {"launch_error": "ErrorLaunchingFlow"}})");
    Show();
    rc->submitRate();
    h->RunSeconds(3);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> launchFlowOperation-----8-error: ErrorLaunchingFlow <==", engine::LogLevel::Error), 1);
    EXPECT_FALSE(h->log.Contains("RequestReviews-----9"));
}

TEST_F(RateControllerTest, NoThanksAppearsAfterTheDelayAndKeepsTheChoice) {
    Build();
    Show();
    // The delay is 2 seconds: still hidden at 1.9, visible at 2.1.
    h->RunSeconds(1.9);
    EXPECT_FALSE(noThanks->gameObject().ActiveSelf());
    h->RunSeconds(0.2);
    EXPECT_TRUE(noThanks->gameObject().ActiveSelf());
    rc->ClickChoose(&starObjects[1]->transform());
    noThanks->Press();
    EXPECT_EQ(results, std::vector<bool>{false});
    // Refusing reports false but saves nothing, so the root may offer the popup again another
    // time.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("RATE"));
    EXPECT_FALSE(popup->ActiveSelf());

    Show();  // a new showing: all stars look filled, but the choice of the second star stays
    EXPECT_EQ(Filled(), 5);
    rc->submitRate();
    // The submit used the second star kept from before, not the five that look filled. That is a
    // low rating, so RATE is saved and no second result arrives.
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("RATE"));
}

TEST_F(RateControllerTest, HidingEarlyCancelsTheDelayedNoThanks) {
    Build();
    Show();
    h->RunSeconds(1);
    // Hiding after 1 second must drop the running delay. At the next check 2.5 seconds have passed
    // since the first showing but only 1.5 since the second, so the button is still hidden; 0.6
    // seconds later it is due.
    popup->SetActive(false);
    popup->SetActive(true);
    h->RunSeconds(1.5);
    EXPECT_FALSE(noThanks->gameObject().ActiveSelf());
    h->RunSeconds(0.6);
    EXPECT_TRUE(noThanks->gameObject().ActiveSelf());
}

class Pointer : public engine::InputBackend {
public:
    engine::InputState& Feed() { return state_; }
};

TEST_F(RateControllerTest, TappingTheReviewDialogClosesIt) {
    Pointer pointer;
    h->engine.AddSystem(&pointer);
    // A dialog time of 60 seconds is far longer than the test runs, so only the tap can close it.
    Build(R"({"review": {"dialog_seconds": 60}})");
    Show();
    rc->submitRate();
    h->RunSeconds(0.5);
    auto* review = dynamic_cast<sdk::review::LocalReview*>(&sdk::review::Review::Get());
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->DialogVisible());
    EXPECT_FALSE(h->log.Contains("RequestReviews-----7"));
    const glm::vec2 outside{5, 5};
    pointer.Feed().MouseButton(0, true, outside);
    pointer.Feed().MouseButton(0, false, outside);
    h->Frame();
    EXPECT_TRUE(review->DialogVisible());
    // Computed from the current screen size, so the tap hits the panel at any resolution.
    const auto panel = sdk::review::ReviewDialog::PanelRect(engine::Screen::Width(), engine::Screen::Height());
    pointer.Feed().MouseButton(0, true, panel.center());
    pointer.Feed().MouseButton(0, false, panel.center());
    h->RunFrames(2);
    EXPECT_FALSE(review->DialogVisible());
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> RequestReviews-----9 <=="), 1);
    sdk::ResetAllServices();  // the dialog leaves the engine before the input backend goes
    h->engine.RemoveSystem(&pointer);
}

} // namespace
