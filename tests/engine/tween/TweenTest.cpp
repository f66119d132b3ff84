/*
 * Runs tweens through an engine harness in fixed frames and compares the values they write with
 * numbers worked out by hand. The fixture registers a TweenSystem, which moves the tweens on as
 * frames run; a test builds a tween with chained setters, runs some frames, then reads the locals
 * or transforms the tween wrote to. At 0.25 s a frame, a one-second tween takes four frames, so a
 * test can name the exact frame of a step, loop or completion. Callbacks capture locals by
 * reference, so no frame may run a tween whose locals have gone out of scope. The last test leaves
 * the system out on purpose.
 */
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"

#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using engine::Ease;
using engine::LoopType;
using engine::Tween;

namespace {

/// Euler angles come back in [0, 360); compare them round the circle.
::testing::AssertionResult AngleNear(float actual, float expected) {
    // The remainder by 360 makes 357 and -3 equal, since their difference of 360 becomes 0. The
    // smaller of d and 360 - d is then the distance round the circle, so 359.9999 counts as close
    // to 0.
    float d = std::fmod(std::abs(actual - expected), 360.0f);
    if (std::min(d, 360.0f - d) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

class TweenTest : public ::testing::Test {
protected:
    TweenTest() { h.engine.AddSystem(&tweens); }
    // Members are destroyed in reverse order, tweens before the harness, so the system has to
    // leave the engine here, while both still exist.
    ~TweenTest() override { h.engine.RemoveSystem(&tweens); }
    /// Runs frames of exactly `dt` seconds.
    void Run(int frames, double dt = 0.25) { h.RunFrames(frames, dt); }

    testing_support::SceneHarness h;
    engine::TweenSystem tweens;
};

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // Value after each frame of 0.25 s, for a linear tween of 0 -> 10 over 1 s.
    std::vector<float> values;
    // Passes finished within the listed frames, at four frames a pass: 12 endless frames give 3,
    // while 9 give 2 because the third pass has only begun.
    int stepCompletes;
    bool completes;
};

TEST_F(TweenTest, LoopsRestartYoyoAndRunForEver) {
    // The frame that ends a pass shows that pass's end value, so a restart reads 10 and then 2.5,
    // with no 0 in between. The finite rows list extra frames at the end to show that the last
    // value holds.
    const std::vector<LoopCase> cases = {
        {"once", 1, LoopType::Restart, {2.5f, 5, 7.5f, 10, 10, 10}, 1, true},
        {"restart x2", 2, LoopType::Restart, {2.5f, 5, 7.5f, 10, 2.5f, 5, 7.5f, 10, 10}, 2, true},
        {"yoyo x2", 2, LoopType::Yoyo, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 0}, 2, true},
        {"yoyo for ever", -1, LoopType::Yoyo, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f, 5, 7.5f, 10}, 3, false},
        {"restart for ever", -1, LoopType::Restart, {2.5f, 5, 7.5f, 10, 2.5f, 5, 7.5f, 10, 2.5f}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float value = -1;
        int updates = 0, steps = 0, completes = 0;
        Tween t = Tween::Float(0, 10, 1, [&](float v) { value = v; })
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnUpdate([&] { ++updates; })
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completes; });
        std::vector<float> seen;
        for (size_t i = 0; i < c.values.size(); ++i) {
            Run(1);
            seen.push_back(value);
        }
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(seen[i], c.values[i], 1e-4) << "frame " << i;
        EXPECT_EQ(steps, c.stepCompletes);
        EXPECT_EQ(completes, c.completes ? 1 : 0);
        EXPECT_EQ(t.IsActive(), !c.completes);
        // Updates stop with the completion; an endless tween updates every frame.
        EXPECT_EQ(updates, c.completes ? c.loops * 4 : static_cast<int>(c.values.size()));
        // An endless tween still refers to this iteration's locals, so it must be dead before the
        // next case runs frames.
        t.Kill();
    }
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, EasingFollowsTheCurve) {
    struct Case { Ease ease; float atHalf; };
    // Two frames bring the tween to t = 0.5, where InQuad gives 0.25, OutQuad 1 - 0.25 = 0.75 and
    // InCubic 0.125 of the way to 10.
    for (auto [ease, atHalf] : {Case{Ease::Linear, 5.0f}, Case{Ease::InQuad, 2.5f}, Case{Ease::OutQuad, 7.5f},
                                Case{Ease::InOutQuad, 5.0f}, Case{Ease::InCubic, 1.25f}}) {
        SCOPED_TRACE(engine::EaseName(ease));
        float value = -1;
        Tween::Float(0, 10, 1, [&](float v) { value = v; }).SetEase(ease);
        Run(2);
        EXPECT_NEAR(value, atHalf, 1e-4);
        Run(2);
        EXPECT_FLOAT_EQ(value, 10);
    }
    // Every curve starts at 0 and ends at 1 exactly, and has its own name.
    std::set<std::string> names;
    // InOutBack serves as the last enumerator here and in the count of names below; a curve
    // numbered after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(engine::Evaluate(e, 0), 0.0f) << engine::EaseName(e);
        EXPECT_EQ(engine::Evaluate(e, 1), 1.0f) << engine::EaseName(e);
        names.insert(engine::EaseName(e));
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(Ease::InOutBack) + 1);
    EXPECT_EQ(names.count("Unknown"), 0u);
}

TEST_F(TweenTest, RotationWobblesFromItsAuthoredAngleAndTakesTheShortWay) {
    auto* title = h.Create("title");
    title->transform().SetLocalEulerAngles({0, 0, 4});
    // Half a second is two frames a pass: 4 - 14 * 0.5 = -3 after one frame, -10 after two, and
    // back at 4 after the returning pass.
    Tween::Rotate(title->transform(), {0, 0, -10}, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Run(1);
    EXPECT_TRUE(AngleNear(title->transform().LocalEulerAngles().z, -3));
    Run(1);
    EXPECT_TRUE(AngleNear(title->transform().LocalEulerAngles().z, -10));
    Run(2);
    EXPECT_TRUE(AngleNear(title->transform().LocalEulerAngles().z, 4));

    auto* dial = h.Create("dial");
    dial->transform().SetLocalEulerAngles({0, 0, 350});
    Tween::Rotate(dial->transform(), {0, 0, 10}, 1).SetEase(Ease::Linear);
    Run(2);  // halfway: through 0, not back through 180
    EXPECT_TRUE(AngleNear(dial->transform().LocalEulerAngles().z, 0));
}

TEST_F(TweenTest, AnchoredPositionSlidesInWithQuadraticEaseOut) {
    auto* rect = h.Create("item")->AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({-200, 0});
    bool shown = false;
    Tween::AnchorPos(*rect, {100, 50}, 1).SetEase(Ease::OutQuad).OnComplete([&] { shown = true; });
    Run(2);
    // OutQuad has covered 0.75 of the way at half time, so x is -200 + 225 = 25 and y is 37.5.
    EXPECT_NEAR(rect->AnchoredPosition().x, -200 + 300 * 0.75f, 1e-3);
    EXPECT_NEAR(rect->AnchoredPosition().y, 50 * 0.75f, 1e-3);
    EXPECT_FALSE(shown);
    Run(2);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(100, 50));
    EXPECT_TRUE(shown);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    glm::vec2 pos{0, 0};
    int completes = 0;
    // The start comes from the getter and not from an argument, so the moment of that read decides
    // the whole path. The delay uses up the first two frames.
    Tween::To([&] { return pos; }, [&](glm::vec2 p) { pos = p; }, glm::vec2{100, -40}, 1)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnComplete([&] { ++completes; });
    Run(1);
    pos = {20, 0};  // placed before the tween starts: the tween starts from here
    Run(1);
    EXPECT_EQ(pos, glm::vec2(20, 0));
    Run(2);
    // Half of the second has passed since the delay: 20 + 80 * 0.5 = 60. A start read at creation
    // would have given 50.
    EXPECT_NEAR(pos.x, 60, 1e-3);
    EXPECT_NEAR(pos.y, -20, 1e-3);
    Run(2);
    EXPECT_EQ(pos, glm::vec2(100, -40));
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillStopsQuietlyOrCompletes) {
    float a = 0, b = 0;
    int aDone = 0, bDone = 0, cUpdates = 0;
    Tween ta = Tween::Float(0, 10, 1, [&](float v) { a = v; }).SetEase(Ease::Linear).OnComplete([&] { ++aDone; });
    Tween tb = Tween::Float(0, 10, 1, [&](float v) { b = v; }).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++bDone; });
    Tween tc;
    // The handle is declared before the tween is made so that the callback can refer to it and
    // kill the tween that is calling.
    tc = Tween::Float(0, 1, 1, nullptr).OnUpdate([&] {
        ++cUpdates;
        tc.Kill();  // killing itself from its own callback
    });
    Run(1);
    ta.Kill();
    // An endless tween has no last pass to jump to, so completing it writes the end value of 10
    // and calls OnComplete once.
    tb.Kill(true);
    EXPECT_FLOAT_EQ(a, 2.5f);
    EXPECT_EQ(aDone, 0);
    EXPECT_FLOAT_EQ(b, 10);
    EXPECT_EQ(bDone, 1);
    Run(4);
    EXPECT_FLOAT_EQ(a, 2.5f);
    EXPECT_EQ(cUpdates, 1);
    EXPECT_FALSE(ta.IsActive() || tb.IsActive() || tc.IsActive());
    // Setters and kills on dead handles do nothing.
    ta.SetLoops(3).OnComplete([&] { ++aDone; }).Kill(true);
    Tween().SetEase(Ease::InQuad).Kill();
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweensOnADestroyedObjectEndQuietly) {
    auto* panel = h.Create("panel");
    int updates = 0, completes = 0;
    Tween t = Tween::LocalMove(panel->transform(), {10, 0, 0}, 1).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completes;
    });
    float other = 0;
    // The setter knows nothing of the panel; only SetTarget ties this endless tween to it. Without
    // that link the active count could not reach 0 below.
    Tween::Float(0, 1, 1, [&](float v) { other = v; }).SetTarget(panel).SetLoops(-1);
    Run(1);
    EXPECT_EQ(updates, 1);
    engine::Destroy(panel);
    Run(8);  // the object's memory goes at the end of the first of these frames
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_GT(other, 0);
}

TEST_F(TweenTest, KillByTargetAndTweensMadeInCallbacks) {
    auto* a = h.Create("a");
    auto* b = h.Create("b");
    Tween::LocalMove(a->transform(), {1, 0, 0}, 1);
    Tween::Rotate(a->transform(), {0, 0, 90}, 1);
    Tween::LocalMove(b->transform(), {1, 0, 0}, 1).SetEase(Ease::Linear);
    // No frame has run yet, so completing must write the end values itself. The result counts the
    // tweens killed, and the one on b carries on.
    EXPECT_EQ(Tween::Kill(a, true), 2);
    EXPECT_EQ(a->transform().LocalPosition(), glm::vec3(1, 0, 0));
    EXPECT_TRUE(AngleNear(a->transform().LocalEulerAngles().z, 90));

    // A completion that starts the next tween: the new one takes its first step next frame.
    float second = -1;
    // This tween ends in the second frame. The new one is not stepped in that same frame, so
    // second stays at -1 until the third, which gives 5 + 0.25.
    Tween::Float(0, 1, 0.5f, nullptr).OnComplete([&] {
        Tween::Float(5, 6, 1, [&](float v) { second = v; }).SetEase(Ease::Linear);
    });
    Run(2);
    EXPECT_EQ(second, -1);
    Run(1);
    EXPECT_FLOAT_EQ(second, 5.25f);
    EXPECT_NEAR(b->transform().LocalPosition().x, 0.75f, 1e-4);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsTimeScaled) {
    float scaled = 0, unscaled = 0;
    Tween::Float(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween::Float(0, 1, 1, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaled();
    h.engine.timeScale = 0;
    Run(2);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST(TweenWithoutSystemTest, CreatingATweenWithoutASystemLogsAndDoesNothing) {
    testing_support::SceneHarness h;
    float v = -1;
    Tween t = Tween::Float(0, 1, 1, [&](float x) { v = x; }).SetLoops(-1).OnComplete([] {});
    h.RunFrames(3);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(v, -1);
    // One error is expected in total, although the tween had further setters chained to it and
    // three frames were run.
    EXPECT_EQ(h.log.Count("no TweenSystem", engine::LogLevel::Error), 1) << h.log.Text();
}

} // namespace
