/*
 * Checks the skeletal animation from the bottom up: parsing a rig, playing animations on numbered
 * tracks, and the component that does both inside a scene. An AnimationState holds the current and
 * queued entries; Update moves their time and sends the notifications, and Apply then writes the
 * pose into a Skeleton, from which bone positions are read. The order matters: setting an
 * animation announces nothing until the next Update. The first tests use a tiny rig with values
 * that can be worked out by hand, the later ones the packaged rigs, and the last one counts drawn
 * pixels.
 */
#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/Skeleton.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonData.h"
#include "engine/resources/Resources.h"

#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Two bones in a chain and three animations with events, small enough to follow by hand.
const char* kRig = R"({
  "skeleton": "test",
  "bones": [ { "name": "root" },
             { "name": "arm", "parent": "root", "x": 1 },
             { "name": "hand", "parent": "arm", "x": 2 } ],
  "animations": {
    "wave": { "duration": 1.0,
      "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } },
      "events": [ { "time": 0.5, "name": "mid", "int": 7 }, { "time": 0, "name": "begin" },
                  { "time": 1.0, "name": "end" } ] },
    "spin": { "duration": 0.5,
      "bones": { "root": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 0.5, "x": 4, "y": 0 } ] } },
      "events": [ { "time": 0.25, "name": "tick" } ] },
    "hold": { "bones": { "arm": { "rotate": [ { "time": 0, "angle": 45, "curve": "stepped" },
                                              { "time": 2, "angle": 0 } ] } } }
  }
})";

/// Writes every notification of a state as text, in order.
struct Recorder {
    std::vector<std::string> lines;
    // The callbacks keep a pointer to this object, so it must stay where it is, neither copied nor
    // moved, for as long as the state can notify.
    explicit Recorder(AnimationState& s) {
        s.OnStart([this](TrackEntry& e) { lines.push_back("start " + e.AnimationName()); });
        s.OnComplete([this](TrackEntry& e) { lines.push_back("complete " + e.AnimationName()); });
        s.OnEnd([this](TrackEntry& e) { lines.push_back("end " + e.AnimationName()); });
        s.OnEvent([this](TrackEntry& e, const SkeletonEvent& ev) {
            lines.push_back("event " + e.AnimationName() + " " + ev.Name());
        });
    }
    // Hands over the lines so far and leaves the list empty, so each check sees what happened
    // since the previous one.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

// Members are built in the order written: the log first, to catch parse errors, then the data, the
// state that plays it and the recorder that listens to the state. Reordering them would use a
// member before it exists.
class AnimationStateTest : public ::testing::Test {
protected:
    LogCapture log;
    std::shared_ptr<SkeletonData> data = SkeletonData::Parse(kRig, "test rig");
    AnimationState state{data};
    Recorder rec{state};
};

TEST_F(AnimationStateTest, AOneShotStartsFiresItsEventsAtTheirTimesCompletesOnceAndHolds) {
    ASSERT_FALSE(data->IsEmpty()) << log.Text();
    TrackEntry* e = state.SetAnimation(0, "wave", false);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(rec.Take().empty());  // nothing until the update
    // The first update sends the start and then the event at time 0. The rig file lists "mid"
    // before "begin", so the firing order comes from the key times and not from the file.
    state.Update(0.25f);
    EXPECT_EQ(rec.Take(), (Lines{"start wave", "event wave begin"}));
    // The time is now 0.49, just short of the event at 0.5; the next step of 0.02 passes it.
    state.Update(0.24f);
    EXPECT_TRUE(rec.Take().empty());
    state.Update(0.02f);
    EXPECT_EQ(rec.Take(), (Lines{"event wave mid"}));
    // Reaches 1.0, where an event and the end of the animation fall together. The event comes
    // first, so a completion handler can count on all events having been sent.
    state.Update(0.49f);
    EXPECT_EQ(rec.Take(), (Lines{"event wave end", "complete wave"}));
    // Far past the end nothing is repeated and the entry remains current, which is what keeps the
    // last pose in place.
    state.Update(5.0f);
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(state.GetCurrent(0), e);

    Skeleton skeleton(data);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 90, 1e-4);  // holds the last pose
    // The hand hangs 2 units along the arm, which now points up.
    glm::vec2 hand = skeleton.BonePosition(data->FindBone("hand"));
    EXPECT_NEAR(hand.x, 1, 1e-4);
    EXPECT_NEAR(hand.y, 2, 1e-4);
}

TEST_F(AnimationStateTest, ALoopCompletesEveryCycleEvenWithinOneLongStep) {
    state.SetAnimation(0, "spin", true);
    state.Update(0.3f);
    EXPECT_EQ(rec.Take(), (Lines{"start spin", "event spin tick"}));
    // The time goes from 0.3 to 1.3 with a cycle of 0.5. In between lie the end at 0.5, the tick
    // at 0.75, the end at 1.0 and the tick at 1.25, and they must be reported in that order.
    state.Update(1.0f);  // crosses the end of cycles 1 and 2 and the ticks of cycles 2 and 3
    EXPECT_EQ(rec.Take(), (Lines{"complete spin", "event spin tick", "complete spin", "event spin tick"}));
    Skeleton skeleton(data);
    state.Apply(skeleton);
    // At 1.3 the third cycle is 0.3 old, so the root has moved 4 * 0.3 / 0.5 = 2.4 units.
    EXPECT_NEAR(skeleton.FindBone("root")->position.x, 4 * (1.3f - 1.0f) / 0.5f, 1e-3);
}

TEST_F(AnimationStateTest, ReplacingFromACompletionCallbackChainsTheIdleLoop) {
    // The drinking character's pattern: play once, then loop an idle animation when it completes.
    TrackEntry* drink = state.SetAnimation(0, "wave", false);
    // The callback replaces the entry that is calling it, in the middle of an update. That entry
    // must stay valid until its own end has been sent, since the end handler below still reads its
    // name.
    drink->OnComplete([&](TrackEntry&) { state.SetAnimation(0, "spin", true); });
    int ends = 0;
    drink->OnEnd([&](TrackEntry& e) {
        ++ends;
        EXPECT_EQ(e.AnimationName(), "wave");
    });
    state.Update(1.0f);
    // The new loop is already set, but its start is missing from this list: it waits for the next
    // update like any other entry.
    EXPECT_EQ(rec.Take(), (Lines{"start wave", "event wave begin", "event wave mid", "event wave end",
                                 "complete wave", "end wave"}));
    EXPECT_EQ(ends, 1);
    state.Update(0.3f);
    EXPECT_EQ(rec.Take(), (Lines{"start spin", "event spin tick"}));
    ASSERT_NE(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "spin");

    // Replacing from outside, and clearing: the replaced entry ends, a never-started one does not.
    state.SetAnimation(0, "wave", false);
    // Replaces "wave" before an update has started it. The list therefore holds the end of the old
    // "spin" and no word of "wave": an entry without a start gets no end.
    state.SetAnimation(0, "spin", false);
    EXPECT_EQ(rec.Take(), (Lines{"end spin"}));
    state.Update(0.1f);
    // Clearing ends the running entry at once, without waiting for an update, and leaves the track
    // with no current entry.
    state.ClearTrack(0);
    EXPECT_EQ(rec.Take(), (Lines{"start spin", "end spin"}));
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST_F(AnimationStateTest, QueuedEntriesFollowAfterTheirDelayAndHigherTracksWin) {
    state.SetAnimation(0, "spin", false);
    // The delay counts from the completion of the entry before it, so "wave" is due 0.25 s after
    // "spin" completes at 0.5.
    TrackEntry* next = state.AddAnimation(0, "wave", false, 0.25f);
    ASSERT_NE(next, nullptr);
    state.Update(0.5f);
    EXPECT_EQ(rec.Take(), (Lines{"start spin", "event spin tick", "complete spin"}));
    // Only 0.2 s of the delay has passed. "spin" is complete but has not ended, because it stays
    // current until the next entry takes over.
    state.Update(0.2f);
    EXPECT_TRUE(rec.Take().empty());
    state.Update(0.1f);  // 0.3 s after the completion: the queued entry takes over, 0.05 s in
    EXPECT_EQ(rec.Take(), (Lines{"end spin", "start wave", "event wave begin"}));
    // The time beyond the delay is not lost: 0.2 + 0.1 - 0.25 = 0.05 s goes to the new entry.
    EXPECT_NEAR(state.GetCurrent(0)->TrackTime(), 0.05f, 1e-4);

    // Track 0 has "wave" at 0.15 s by the time the pose is applied, which alone would turn the arm
    // by 13.5 degrees. Track 1 is applied after it and replaces that with 45, and the stepped key
    // keeps this value until the next key at 2 s.
    state.SetAnimation(1, "hold", false);
    state.Update(0.1f);
    Skeleton skeleton(data);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 45, 1e-4);  // track 1 over track 0, stepped key
}

TEST_F(AnimationStateTest, UnknownAnimationsAndTracksAreRefusedWithAnErrorLine) {
    // A refused call returns null and leaves the track as it was, so the update further down has
    // nothing to report.
    EXPECT_EQ(state.SetAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(state.AddAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(state.SetAnimation(-1, "wave", true), nullptr);
    EXPECT_EQ(log.Count("dance", LogLevel::Error), 2) << log.Text();
    // Two lines come from the unknown name and the third from the negative track number.
    EXPECT_EQ(log.Count("", LogLevel::Error), 3) << log.Text();
    state.Update(1.0f);
    EXPECT_TRUE(rec.Take().empty());
}

TEST(SkeletonDataTest, MalformedFilesAndUnknownBonesGiveAnEmptyRig) {
    // A label for the trace, the rig text, and a word that the error line must contain so that the
    // author of the file can find the fault.
    struct Case { const char* what; std::string text; const char* mentions; };
    const std::vector<Case> cases = {
        {"not JSON", "{ bones: ", "malformed"},
        {"not an object", "[1, 2]", "one JSON object"},
        {"no bones", R"({"bones": []})", "root bone"},
        {"unknown parent", R"({"bones": [{"name": "root"}, {"name": "a", "parent": "nope"}]})", "nope"},
        {"twice the same bone", R"({"bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})", "twice"},
        {"two roots", R"({"bones": [{"name": "root"}, {"name": "b"}]})", "without a parent"},
        {"attachment on unknown bone", R"({"bones": [{"name": "root"}], "attachments": [{"bone": "ghost"}]})", "ghost"},
        {"animation of unknown bone",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"ghost": {"rotate": []}}}}})", "ghost"},
        {"text where a number goes", R"({"bones": [{"name": "root", "x": "left"}]})", "\"x\""},
        {"negative key time",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"events": [{"name": "e", "time": -1}]}}})", "negative"},
        {"unknown curve",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"curve": "wobbly"}]}}}}})",
         "wobbly"},
        {"duration before the last key",
         R"({"bones": [{"name": "root"}], "animations": {"a": {"duration": 1, "events": [{"name": "e", "time": 2}]}}})",
         "duration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Parse gives an object even for bad input, so callers ask IsEmpty instead of testing for
        // null.
        auto data = SkeletonData::Parse(c.text, "bad.json");
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->IsEmpty());
        // One fault rejects the whole file: in the cases with a good root bone and a bad
        // animation, neither is kept. A half-loaded rig would be harder to notice than an empty
        // one.
        EXPECT_TRUE(data->Animations().empty());
        // Exactly one line, naming the file, however many parts were dropped.
        EXPECT_EQ(log.Count("bad.json", LogLevel::Error), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.mentions)) << log.Text();
        AnimationState state(data);
        // A state on an empty rig can be built and used; it refuses each animation, since none is
        // known.
        EXPECT_EQ(state.SetAnimation(0, "a", false), nullptr);
    }
    LogCapture log;
    EXPECT_TRUE(SkeletonData::Load("no/such/skeleton.json")->IsEmpty());
    EXPECT_EQ(log.Count("no/such/skeleton.json", LogLevel::Error), 1);
}

TEST(SkeletonAnimationTest, TheDrinkerRigPlaysInTheSceneWithItsEventAtItsKeyTime) {
    // Frames of 0.125 s can be represented exactly in binary, so the frame counts below turn into
    // times without rounding.
    testing_support::SceneHarness h(0.125);
    auto* character = h.Create("character");
    // Away from the origin, so that a bone position that ignored the object's transform would be
    // noticed.
    character->transform().SetPosition({10, 0, 0});
    auto* rig = character->AddComponent<SkeletonAnimation>();
    // Set before the first frame, because the rig is read only after that frame has run.
    rig->skeletonPath = "Skeleton/drinker";
    h.Frame();
    ASSERT_NE(rig->SkeletonDataAsset(), nullptr);
    ASSERT_FALSE(rig->SkeletonDataAsset()->IsEmpty()) << h.log.Text();
    for (const char* bone : {"cup", "straw", "topping"})
        EXPECT_GE(rig->SkeletonDataAsset()->FindBone(bone), 0) << bone;
    EXPECT_EQ(h.log.Count("", LogLevel::Error), 0) << h.log.Text();

    std::vector<long long> eventFrames;
    int completes = 0;
    std::string looping;
    auto& state = rig->AnimationState();
    TrackEntry* drink = state.SetAnimation(0, "drink", false);
    ASSERT_NE(drink, nullptr);
    // Remembered so that the event can be expressed in frames since the animation was set.
    const long long startFrame = h.engine.frameCount;
    // Chains the loop from the completion of the one-shot and notes the name of the entry it got
    // back, which proves that the call worked from inside the callback.
    drink->OnComplete([&](TrackEntry&) { looping = state.SetAnimation(0, "feeling_sway", true)->AnimationName(); });
    state.OnEvent([&](TrackEntry&, const SkeletonEvent& e) {
        if (e.Name() == "event") eventFrames.push_back(h.engine.frameCount - startFrame);
    });
    state.OnComplete([&](TrackEntry&) { ++completes; });

    glm::vec3 cupBefore = rig->BoneWorldPosition("cup");
    h.RunFrames(7);  // 0.875 s: the "event" mark at 0.8 s has passed in the 7th frame
    // At 0.125 s a frame, 0.8 s falls between frame 6 (0.75 s) and frame 7 (0.875 s), so the event
    // is heard in frame 7 and once only.
    ASSERT_EQ(eventFrames, std::vector<long long>{7});
    EXPECT_GT(glm::distance(rig->BoneWorldPosition("cup"), cupBefore), 0.1f);  // the arm moved
    EXPECT_GT(rig->BoneWorldPosition("cup").x, 9);                            // placed under the object
    // 7 + 17 = 24 frames make 3.0 s, by which time "drink" has completed and the loop has taken
    // over.
    h.RunFrames(17);  // 3.0 s
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(looping, "feeling_sway");
    h.RunFrames(32);  // two cycles of 2 s
    // 32 frames are 4 s, two more cycles of the loop: 1 + 2 = 3. The event count staying at 1
    // shows that the loop does not send it again.
    EXPECT_EQ(completes, 3);
    EXPECT_EQ(eventFrames.size(), 1u);

    // A copy shares the rig, with its own empty tracks.
    auto* copy = Instantiate(rig);
    h.Frame();
    // The same pointer: the parsed data is shared, while what is playing belongs to each
    // component.
    EXPECT_EQ(copy->SkeletonDataAsset(), rig->SkeletonDataAsset());
    EXPECT_EQ(copy->AnimationState().GetCurrent(0), nullptr);
}

TEST(SkeletonAnimationTest, TheToppingDispenserDropsAtThreeMarksThenCompletes) {
    // 25 frames of 0.1 s give 2.5 s, enough for the animation to finish; the check is on the order
    // of the notifications, not on their exact frames.
    testing_support::SceneHarness h(0.1);
    auto* rig = h.Create("dispenser")->AddComponent<SkeletonAnimation>();
    rig->skeletonPath = "Skeleton/dispenser";
    h.Frame();
    Lines heard;
    auto& state = rig->AnimationState();
    state.OnStart([&](TrackEntry& e) { heard.push_back("start " + e.AnimationName()); });
    state.OnEvent([&](TrackEntry&, const SkeletonEvent& e) { heard.push_back(e.Name()); });
    state.OnComplete([&](TrackEntry& e) { heard.push_back("complete " + e.AnimationName()); });
    ASSERT_NE(state.SetAnimation(0, "animation", false), nullptr) << h.log.Text();
    h.RunFrames(25);
    // The three marks share one name, so a listener tells them apart by counting. Completion comes
    // after the last of them.
    EXPECT_EQ(heard, (Lines{"start animation", "event", "event", "event", "complete animation"}));
    EXPECT_EQ(h.log.Count("", LogLevel::Error), 0) << h.log.Text();
}

TEST(SkeletonAnimationTest, ABadSkeletonFileLeavesAnEmptyRigThatRefusesAnimations) {
    testing_support::SceneHarness h;
    auto* rig = h.Create("broken")->AddComponent<SkeletonAnimation>();
    rig->skeletonPath = "Skeleton/does_not_exist";
    h.Frame();
    // A failed load leaves an empty rig instead of a null pointer, so code that uses the component
    // needs no extra check.
    EXPECT_TRUE(rig->SkeletonDataAsset()->IsEmpty());
    // One line for the load, not one for each frame.
    EXPECT_EQ(h.log.Count("does_not_exist", LogLevel::Error), 1) << h.log.Text();
    EXPECT_EQ(rig->AnimationState().SetAnimation(0, "drink", false), nullptr);
    h.RunFrames(3);
    // A bone that the rig does not have gives the position of the object itself, so something
    // attached to it appears at the object.
    EXPECT_EQ(rig->BoneWorldPosition("cup"), rig->transform().Position());
}

TEST(SkeletonAnimationTest, SkeletonsComeFromTheResourcesRoot) {
    // Read before the root is changed, to check at the end that the loop has left it as it was.
    const std::string packaged = Resources::Root();
    for (bool elsewhere : {true, false}) {
        testing_support::SceneHarness h;
        // Must come before the frame that loads the rig. The first pass finds no skeleton in the
        // harness's folder and the second, with the root put back, finds the packaged one.
        if (elsewhere) Resources::SetRoot(h.DataDir());   // a folder without skeletons
        auto* rig = h.Create("rig")->AddComponent<SkeletonAnimation>();
        rig->skeletonPath = "Skeleton/drinker";
        h.Frame();
        EXPECT_EQ(rig->SkeletonDataAsset()->IsEmpty(), elsewhere) << "root " << Resources::Root();
        Resources::SetRoot("");
    }
    EXPECT_EQ(Resources::Root(), packaged);
}

} // namespace

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

int CountNear(const engine::PixelBuffer& px, glm::vec3 rgb) {
    int n = 0;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            const auto* p = px.At(x, y);
            // Colours from 0 to 1 are scaled to bytes, and each channel may be off by less than 4
            // for rounding. A red of 0.95 is 242.25, so the bytes 239 to 246 match. Alpha is not
            // looked at.
            if (std::abs(p[0] - rgb.r * 255) < 4 && std::abs(p[1] - rgb.g * 255) < 4 && std::abs(p[2] - rgb.b * 255) < 4) ++n;
        }
    return n;
}

TEST(SkeletonAnimationTest, TheRigIsDrawnWhileEnabled) {
    testing_support::SceneHarness h;
    auto renderer = engine::Renderer::CreateHeadless(120, 120);
    ASSERT_NE(renderer, nullptr);
    engine::RenderSystem render(*renderer);
    // The engine is given the address of a local object. It is destroyed before the harness, as it
    // was declared later, so it has to be removed again at the end of the test.
    h.engine.AddSystem(&render);
    auto* cam = h.Create("camera")->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 2, -10});
    cam->orthographicSize = 2.5f;
    auto* rig = h.Create("character")->AddComponent<engine::SkeletonAnimation>();
    rig->skeletonPath = "Skeleton/drinker";
    const glm::vec3 shirt(0.95f, 0.45f, 0.35f);  // the torso's colour in the rig file
    h.Frame();
    h.Frame();
    // Counted in the finished picture, so this covers the whole way from the rig file through the
    // camera to the pixels.
    const int drawn = CountNear(renderer->ReadPixels(), shirt);
    EXPECT_GT(drawn, 200);
    rig->gameObject().SetActive(false);
    // The picture holds the last frame drawn, so one more frame is needed before the missing rig
    // can be seen.
    h.Frame();
    EXPECT_EQ(CountNear(renderer->ReadPixels(), shirt), 0);
    h.engine.RemoveSystem(&render);
}

} // namespace
