/*
 * Checks a notifier that keeps a list of callbacks per string key and passes them a std::any
 * value. Subscribing and unsubscribing can be chained, and Notify runs the callbacks of one key in
 * the order they were added. The tests pin down what happens with failing, repeated, bound, empty
 * and late callbacks.
 */
#include "support/SceneHarness.h"

#include "framework/core/Observer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using testing_support::SceneHarness;

namespace {

struct ObserverFixture : ::testing::Test {
    SceneHarness h;
    ZOLT::Observer* obs = nullptr;
    void SetUp() override {
        obs = h.Create("Observer")->AddComponent<ZOLT::Observer>();
        h.Frame();
    }
};

TEST_F(ObserverFixture, FailingCallbackIsLoggedAndTheOthersStillRun) {
    std::vector<int> ran;
    // The cast needs exactly the type passed to Notify; with anything but a bool it would throw,
    // and 1 would be missing from the list.
    obs->Subcribe("LAN_1ST", [&](const std::any& v) { ran.push_back(std::any_cast<bool>(v) ? 1 : 0); })
        ->Subcribe("LAN_1ST", [&](const std::any&) { throw std::runtime_error("bad listener"); })
        ->Subcribe("LAN_1ST", [&](const std::any&) { ran.push_back(3); });
    obs->Notify("LAN_1ST", true);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]====>Notify action on key LAN_1ST error: std::runtime_error: bad listener<====",
                          engine::LogLevel::Error),
              1);
}

TEST_F(ObserverFixture, UnsubscribingATwiceAddedCallbackRemovesOneCopy) {
    int calls = 0;
    // Kept in a variable because UnSubcribe looks for an equal callback, and the same one must be
    // passed again to remove it.
    ZOLT::Callback cb = [&](const std::any&) { ++calls; };
    obs->Subcribe("k", cb)->Subcribe("k", cb);
    obs->UnSubcribe("k", cb);
    obs->Notify("k", false);
    EXPECT_EQ(calls, 1);
    // The first call removes the remaining copy, the second meets an empty list and the third a
    // key that was never used; neither of the last two may fail.
    obs->UnSubcribe("k", cb)->UnSubcribe("k", cb)->UnSubcribe("other", cb);
    obs->Notify("k", false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(obs->Listeners.count("k"), 1u) << "the key stays with an empty list";
}

struct Listener {
    int got = 0;
    void On(const std::any&) { ++got; }
};

TEST_F(ObserverFixture, BoundMembersCompareByTargetAndFunction) {
    Listener a, b;
    // The observer calls the original objects, as b.got shows, so a and b must live as long as
    // they can be notified.
    obs->Subcribe("k", ZOLT::Callback::Bind(&a, &Listener::On))->Subcribe("k", ZOLT::Callback::Bind(&b, &Listener::On));
    // A newly built binding equals the stored one when target and function both match. b uses the
    // same function on another object and stays subscribed.
    obs->UnSubcribe("k", ZOLT::Callback::Bind(&a, &Listener::On));
    obs->Notify("k", true);
    EXPECT_EQ(a.got, 0);
    EXPECT_EQ(b.got, 1);
}

TEST_F(ObserverFixture, UnknownKeyDoesNothingAndLateSubscribersMissEarlierNotices) {
    obs->Notify("nobody", true);
    // A key without subscribers is normal and leaves no line in the log.
    EXPECT_TRUE(h.log.Lines().empty());
    int calls = 0;
    // Notices are not stored, so the subscriber added next never receives this one.
    obs->Notify("k", true);
    obs->Subcribe("k", [&](const std::any&) { ++calls; });
    EXPECT_EQ(calls, 0);
    obs->Subcribe("k", nullptr);
    obs->Notify("k", true);
    EXPECT_EQ(calls, 1) << "empty callbacks are skipped";
}

} // namespace
