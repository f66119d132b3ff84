/*
 * Drives coroutines frame by frame on the harness's clock and checks when each one goes on.
 * Routines belong to a component and stop when its object is deactivated or they are stopped by
 * hand; tasks belong to no object and go on regardless. Both write their progress into a list,
 * whose contents at each point show how far they got. The last tests tear the engine down under
 * waiting tasks and follow which frames are freed.
 */
#include "support/SceneHarness.h"

#include "engine/core/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using testing_support::SceneHarness;

namespace {

struct Runner : Component {
    ENGINE_COMPONENT(Runner)
    std::vector<std::string> events;
    bool flag = false;

    Routine Timed() {
        events.push_back("begin");
        co_await WaitForSeconds(1.0);
        events.push_back("after 1s");
        co_await WaitUntil([this] { return flag; });
        events.push_back("flag");
        co_await NextFrame();
        events.push_back("next frame");
        co_await WaitForEndOfFrame();
        events.push_back("end of frame");
    }
    Routine Child() {
        co_await WaitForSeconds(0.5);
        events.push_back("child done");
    }
    Routine Parent() {
        co_await Child();
        events.push_back("parent resumed");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            events.push_back("tick");
        }
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    Routine StopsItself() {
        events.push_back("before");
        // Called from inside the running routine: the code after it still runs on to the next
        // wait, which is then never resumed.
        StopAllCoroutines();
        co_await NextFrame();
        events.push_back("after stop");
    }
};

TEST(RoutineTest, WaitsResumeInOrder) {
    SceneHarness h(0.1);
    auto* r = h.Create("R")->AddComponent<Runner>();
    h.Frame();
    r->StartCoroutine(r->Timed());
    EXPECT_EQ(r->events, std::vector<std::string>{"begin"}) << "runs at once up to its first wait";
    // 9 frames of 0.1 s reach 0.9 s, short of the 1 s wait; the tenth ends it.
    h.RunFrames(9);
    EXPECT_EQ(r->events.size(), 1u);
    h.Frame();
    EXPECT_EQ(r->events.back(), "after 1s");
    h.RunFrames(3);
    EXPECT_EQ(r->events.back(), "after 1s");
    r->flag = true;
    h.Frame();
    EXPECT_EQ(r->events.back(), "flag");
    h.Frame();
    EXPECT_EQ(r->events.back(), "end of frame") << "next frame, then end of that same frame";
}

TEST(RoutineTest, NestedRoutineResumesItsParent) {
    SceneHarness h(0.1);
    auto* r = h.Create("R")->AddComponent<Runner>();
    h.Frame();
    r->StartCoroutine(r->Parent());
    h.RunFrames(6);
    EXPECT_EQ(r->events, (std::vector<std::string>{"child done", "parent resumed"}));
}

TEST(RoutineTest, DeactivationStopsAndStopByHandleStops) {
    SceneHarness h;
    auto* g = h.Create("R");
    auto* r = g->AddComponent<Runner>();
    h.Frame();
    auto handle = r->StartCoroutine(r->Forever());
    h.RunFrames(2);
    EXPECT_EQ(r->events.size(), 2u);
    g->SetActive(false);
    EXPECT_FALSE(handle.Running());
    g->SetActive(true);
    h.RunFrames(2);
    EXPECT_EQ(r->events.size(), 2u) << "a stopped routine does not come back with its object";

    auto again = r->StartCoroutine(r->Forever());
    h.Frame();
    r->StopCoroutine(again);
    h.RunFrames(2);
    EXPECT_EQ(r->events.size(), 3u);
    EXPECT_EQ(h.engine.RunningRoutines(), 0u);
}

TEST(RoutineTest, StartOnInactiveObjectWarnsAndErrorsEndOnlyTheRoutine) {
    SceneHarness h;
    auto* g = h.Create("R");
    auto* r = g->AddComponent<Runner>();
    h.Frame();
    r->StartCoroutine(r->Throws());
    h.RunFrames(2);
    EXPECT_TRUE(h.log.Contains("boom"));
    r->StartCoroutine(r->StopsItself());
    h.RunFrames(2);
    EXPECT_EQ(r->events, std::vector<std::string>{"before"});
    g->SetActive(false);
    EXPECT_FALSE(r->StartCoroutine(r->Forever()));
    EXPECT_TRUE(h.log.Contains("inactive"));
}

Task<int> Answer(std::vector<std::string>& out) {
    co_await Delay(1000);
    out.push_back("answer");
    co_return 42;
}

Task<> Caller(std::vector<std::string>& out) {
    int v = co_await Answer(out);
    out.push_back("got " + std::to_string(v));
}

Task<> Poll(std::vector<std::string>& out, bool& flag) {
    int waited = 0;
    while (!flag && waited < 360000) {
        co_await Delay(1000);
        waited += 1000;
    }
    out.push_back(flag ? "flag" : "time-out after " + std::to_string(waited));
}

Task<> Fails() {
    co_await Delay(10);
    throw std::logic_error("async failure");
}

TEST(TaskTest, DelaysRunOnTheClockAndAwaitEachOther) {
    SceneHarness h;
    std::vector<std::string> out;
    // The returned task is dropped, yet the operation must go on. Its frames hold only a reference
    // to out, so the list has to stay alive until they are done with it.
    Caller(out);
    EXPECT_TRUE(out.empty());
    h.Frame(0.5);
    EXPECT_TRUE(out.empty());
    h.Frame(0.5);
    EXPECT_EQ(out, (std::vector<std::string>{"answer", "got 42"}));
}

TEST(TaskTest, A360SecondPollingWaitEndsInOneClockJump) {
    SceneHarness h;
    std::vector<std::string> out;
    bool flag = false;
    Poll(out, flag);
    // The jump has to run 359 waits of 1000 ms in turn, though each is asked for only when the one
    // before ends. The count is then 359000, so the loop goes round once more and the last second
    // brings it to 360000.
    h.Jump(359.0);
    EXPECT_TRUE(out.empty());
    h.Jump(1.0);
    EXPECT_EQ(out, std::vector<std::string>{"time-out after 360000"});
}

TEST(TaskTest, ZeroDelayResumesInTheNextFrameAndErrorsAreLogged) {
    SceneHarness h;
    std::vector<std::string> out;
    // No captures: the lambda object is gone when this statement ends, while the coroutine is
    // still waiting. The list comes in as a parameter, which the coroutine frame keeps.
    [](std::vector<std::string>& o) -> Task<> {
        co_await Delay(0);
        o.push_back("resumed");
    }(out);
    EXPECT_TRUE(out.empty()) << "never inside the call";
    h.Frame();
    EXPECT_EQ(out.size(), 1u);
    // Nobody awaits this task, so no caller can catch its exception; it has to show in the log.
    Fails();
    h.Frame();
    EXPECT_TRUE(h.log.Contains("async failure"));
}

TEST(TaskTest, DelaysGoOnWhenObjectsAreDeactivated) {
    SceneHarness h;
    auto* g = h.Create("G");
    g->SetActive(false);
    std::vector<std::string> out;
    Caller(out);
    h.Jump(2.0);
    EXPECT_EQ(out.size(), 2u);
}

// Sets its flag when the frame holding it is freed.
struct FrameProbe {
    bool* freed;
    ~FrameProbe() { *freed = true; }
};

Task<int> WaitForever(bool& freed) {
    FrameProbe probe{&freed};
    // 1000 s, far longer than the tests run the clock, so the value 1 is never returned.
    co_await Delay(1'000'000);
    co_return 1;
}

Task<int> AwaitInner(bool& innerFreed, bool& freed) {
    FrameProbe probe{&freed};
    co_return co_await WaitForever(innerFreed);
}

Task<> AwaitMiddle(bool& innerFreed, bool& middleFreed, bool& freed) {
    FrameProbe probe{&freed};
    co_await AwaitInner(innerFreed, middleFreed);
}

TEST(TaskTest, DetachedOperationsAwaitingADestroyedDelayAreFreedUpTheChain) {
    // Declared outside the block because the probes write to them while the harness is being
    // destroyed.
    bool inner = false, middle = false, outer = false;
    {
        SceneHarness h;
        AwaitMiddle(inner, middle, outer);   // detached at once: nobody holds it
        h.Frame(1.0);
        EXPECT_FALSE(inner || middle || outer);
    }   // the engine destroys the pending delay, the inner frame with it
    EXPECT_TRUE(inner);
    EXPECT_TRUE(middle);
    EXPECT_TRUE(outer);
}

TEST(TaskTest, AHeldOperationWhoseAwaitedFrameWentReadsAsDoneWithADefaultValue) {
    bool inner = false, outer = false;
    Task<int> held;
    Task<int> direct;
    bool directFreed = false;
    {
        SceneHarness h;
        held = AwaitInner(inner, outer);
        direct = WaitForever(directFreed);
        h.Frame();
        EXPECT_FALSE(held.Done());
        EXPECT_FALSE(direct.Done());
    }
    EXPECT_TRUE(inner);
    EXPECT_TRUE(directFreed);
    EXPECT_FALSE(outer) << "the holder frees it";
    EXPECT_TRUE(held.Done());
    // 0 is the default int and not the 1 of WaitForever, which never got to its co_return.
    EXPECT_EQ(held.Result(), 0);
    EXPECT_TRUE(direct.Done());
    EXPECT_EQ(direct.Result(), 0);
    // Assigning an empty task lets go of the held frame, and only then does its probe run.
    held = Task<int>();
    direct = Task<int>();
    EXPECT_TRUE(outer);
}

} // namespace
