/*
 * Checks when trigger areas report what enters and leaves them, and what happens when a handler
 * misbehaves. The tests step the world and compare one ordered list of strings, which the
 * recorders on both the area and the ball write to through a pointer. Entries come either from the
 * ball overlapping the area or from NotifyTriggerEnter and NotifyTriggerExit, which stand in for
 * colliders simulated elsewhere. Both kinds are delivered after the step, so a handler is free to
 * change the scene.
 */
#include "PhysicsFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <stdexcept>

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// Records what it is told, and whether the step it came from had already run.
struct TriggerLog : Component {
    ENGINE_COMPONENT(TriggerLog)
    std::vector<std::string>* events = nullptr;
    // Prefix that tells apart the recorders sharing one list.
    std::string tag = "log";
    bool deactivateOther = false;
    bool throwOnEnter = false;
    // The entry is recorded before the optional side effects, so it is on the list even when the
    // handler throws. The events pointer must be set before the first step that can deliver
    // something.
    void OnTriggerEnter2D(Collider2D* other) override {
        events->push_back(tag + " enter " + other->gameObject().name);
        if (deactivateOther) other->gameObject().SetActive(false);
        if (throwOnEnter) throw std::runtime_error("handler broke");
    }
    void OnTriggerExit2D(Collider2D* other) override { events->push_back(tag + " exit " + other->gameObject().name); }
};

class TriggerTest : public PhysicsFixture {
protected:
    // A trigger area around the origin (2 x 2) and a ball that falls through it from y = 3.
    TriggerTest() {
        area = Box("Area", {0, 0}, {2, 2}, false);
        area->GetComponent<BoxCollider2D>()->isTrigger = true;
        recorder = area->AddComponent<TriggerLog>();
        recorder->events = &events;
        ball = h.Create("Ball");
        ball->transform().SetPosition({0, 3, 0});
        // With radius 0.25 and a start at y = 3 the ball is clear of the area, whose top is at y =
        // 1, so no test begins with an overlap unless it moves the ball.
        ball->AddComponent<CircleCollider2D>()->radius = 0.25f;
        ballBody = ball->AddComponent<Rigidbody2D>();
        auto* ballLog = ball->AddComponent<TriggerLog>();   // not a trigger: hears nothing
        ballLog->events = &events;
        ballLog->tag = "ball";
    }
    GameObject* area;
    GameObject* ball;
    Rigidbody2D* ballBody;
    TriggerLog* recorder;
    std::vector<std::string> events;
};

TEST_F(TriggerTest, BodyPassingThroughEntersOnceAndExitsOnce) {
    Steps(100);
    EXPECT_LT(Pos(ball).y, -3.0f);   // a trigger stops nothing
    // Comparing the whole list also proves that the ball's own recorder stayed silent, as its
    // lines would begin with "ball".
    EXPECT_EQ(events, (std::vector<std::string>{"log enter Ball", "log exit Ball"}));
}

TEST_F(TriggerTest, EntryIsDeliveredAfterTheStepSoHandlersMayChangeTheWorld) {
    recorder->deactivateOther = true;   // the drinking trigger consumes what enters it
    int steps = 0;
    // Single steps stop the loop right after the one that delivers the entry, before an exit can
    // follow. The limit of 100 keeps a missing entry from looping forever.
    while (events.empty() && steps < 100) {
        Steps(1);
        ++steps;
    }
    ASSERT_EQ(events, std::vector<std::string>{"log enter Ball"});
    EXPECT_FALSE(ball->ActiveSelf());
    // The handler's SetActive(false) has already taken the body out of the world by the time the
    // step returns.
    EXPECT_EQ(ballBody->Body(), nullptr);
    Steps(1);   // the consumed ball left the area: its exit follows
    EXPECT_EQ(events, (std::vector<std::string>{"log enter Ball", "log exit Ball"}));
    Steps(20);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TriggerTest, OnlyActiveComponentsOfTheTriggersObjectHearIt) {
    auto* second = area->AddComponent<TriggerLog>();
    second->events = &events;
    second->tag = "second";
    // A disabled component hears nothing although its object is active, so no "second" line may
    // appear.
    second->SetEnabled(false);
    Steps(100);
    EXPECT_EQ(events, (std::vector<std::string>{"log enter Ball", "log exit Ball"}));
}

TEST_F(TriggerTest, InactiveTriggerTakesNoPart) {
    area->SetActive(false);
    Steps(100);
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, RebuildingAFixtureInsideTheAreaReportsNothingNew) {
    // Without gravity the ball rests at the centre of the area, so any further event could come
    // only from the rebuilt fixtures.
    ballBody->gravityScale = 0;
    ball->transform().SetPosition({0, 0, 0});
    Steps(2);
    ASSERT_EQ(events, std::vector<std::string>{"log enter Ball"});
    ball->GetComponent<CircleCollider2D>()->radius = 0.3f;   // rebuilt: end and begin within one step
    area->GetComponent<BoxCollider2D>()->size = {2.5f, 2.5f};
    Steps(5);
    EXPECT_EQ(events, std::vector<std::string>{"log enter Ball"});
}

TEST_F(TriggerTest, AFailingHandlerIsLoggedAndTheOthersStillHear) {
    recorder->throwOnEnter = true;
    auto* second = area->AddComponent<TriggerLog>();
    second->events = &events;
    second->tag = "second";
    Steps(100);
    // Recorders on one object are called in the order they were added. The one that threw on entry
    // is still told about the exit.
    EXPECT_EQ(events, (std::vector<std::string>{"log enter Ball", "second enter Ball", "log exit Ball",
                                                "second exit Ball"}));
    EXPECT_TRUE(h.log.Contains("TriggerLog on 'Area'.OnTriggerEnter2D failed: handler broke"));
}

TEST_F(TriggerTest, ReportedEntriesOfExternalCollidersAreDeliveredAfterTheStep) {
    auto* drop = h.Create("Drop");
    auto* dropCollider = drop->AddComponent<CircleCollider2D>();
    // An externally simulated collider has no fixture, so its entries and exits have to be
    // reported by hand.
    dropCollider->externallySimulated = true;
    // The ball goes away before it reaches the area, which leaves the drop as the sole source of
    // events.
    Destroy(ball);
    Steps(1);
    world.NotifyTriggerEnter(area->GetComponent<BoxCollider2D>(), dropCollider);
    EXPECT_TRUE(events.empty());   // queued
    Steps(1);
    EXPECT_EQ(events, std::vector<std::string>{"log enter Drop"});
    world.NotifyTriggerExit(area->GetComponent<BoxCollider2D>(), dropCollider);
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"log enter Drop", "log exit Drop"}));

    // Refused: not a trigger, nothing, or a destroyed collider.
    world.NotifyTriggerEnter(dropCollider, area->GetComponent<BoxCollider2D>());
    world.NotifyTriggerEnter(nullptr, dropCollider);
    world.NotifyTriggerEnter(area->GetComponent<BoxCollider2D>(), dropCollider);
    // The entry above was valid when queued, but its collider is gone before delivery, so the list
    // must stay at two events.
    Destroy(drop);
    Steps(1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(h.log.Contains("is not a trigger; entry of"));
}

} // namespace
