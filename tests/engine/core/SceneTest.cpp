/*
 * Checks the rules of a scene's life: when component calls are made, when destroyed objects
 * vanish, how copies come out of templates and how transforms combine. Most of the scene tests
 * attach a Recorder, whose notes go through the file-wide g_calls pointer into the fixture's list,
 * and compare that list with the exact sequence expected. They often clear the list first, so that
 * it holds just the step under test. The engine tests make their own Engine, because there the
 * moment and order of its destruction matter.
 */
#include "support/SceneHarness.h"

#include "engine/core/ManualClock.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::SceneHarness;

namespace {

// The engine makes the components itself, with no constructor arguments to hand them a list, so
// they find the running test's list here. It is null outside the tests that set it, and the
// writers check for that.
std::vector<std::string>* g_calls = nullptr;

// Notes each call as "id.Call". The id can be set only after AddComponent has returned, so calls
// made inside AddComponent carry the default "r".
struct Recorder : Component {
    ENGINE_COMPONENT(Recorder)
    std::string id = "r";
    void Note(const std::string& what) {
        if (g_calls) g_calls->push_back(id + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Base and Derived are empty; they exist to show that a lookup by the base type also finds the
// derived one.
struct Base : Component {
    ENGINE_COMPONENT(Base)
};
struct Derived : Base {
    ENGINE_COMPONENT(Derived)
};

// Holds one field for each case a copy has to treat: a child object, an object outside the
// template, a component, a list that mixes inside and outside, and a plain value.
struct Linker : Component {
    ENGINE_COMPONENT(Linker)
    Ref<GameObject> child;
    Ref<GameObject> outside;
    Ref<Base> sibling;
    std::vector<Ref<GameObject>> list;
    int value = 0;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    // Runs before the members are destroyed, so whatever the components would note while h goes
    // away is dropped and not added to the list.
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
    SceneHarness h;
};

TEST_F(SceneTest, FirstFrameRunsAwakeEnableStartBeforeUpdate) {
    auto* g = h.Create("A");
    g->AddComponent<Recorder>();
    EXPECT_TRUE(calls.empty()) << "a scene built before its first frame gets no calls yet";
    // 0.02 s is exactly one fixed step, hence the single FixedUpdate ahead of Update. Tests that
    // pass 0.001 s stay below a step and expect none.
    h.Frame(0.02);
    std::vector<std::string> want{"r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"};
    EXPECT_EQ(calls, want);
}

// Loading ends with the scene started (StartFirstFrame): the first frame then goes on from its
// fixed steps with every call made once and in order, and starts what was built after.
TEST_F(SceneTest, AFirstFrameStartedAtLoadingMakesEachCallOnce) {
    // Before the first frame AddComponent makes no calls, so the name is in place by the time of
    // Awake. This is why the list reads a.Awake here but r.Awake for the second object.
    h.Create("A")->AddComponent<Recorder>()->id = "a";
    h.engine.StartFirstFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start"}));
    EXPECT_EQ(Time::FrameCount(), 1) << "the calls see the first frame's count";
    h.Create("B")->AddComponent<Recorder>()->id = "b";  // awoken at once, before it has its name
    h.engine.StartFirstFrame();  // once only
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "r.Awake", "r.OnEnable"}));
    calls.clear();
    // The engine's own Frame, without moving the clock: no time has passed, so no fixed step is
    // due, and b still gets its Start ahead of the first Update of either object.
    h.engine.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    EXPECT_EQ(Time::FrameCount(), 1) << "the frame opened at loading is the first one";
    calls.clear();
    h.Frame(0.001);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    EXPECT_EQ(Time::FrameCount(), 2);
    h.engine.StartFirstFrame();  // after a frame: nothing
    EXPECT_EQ(Time::FrameCount(), 2);
}

TEST_F(SceneTest, ComponentAddedWhileRunningIsAwokenAtOnceAndStartsNextFrame) {
    // Gets the scene past its first frame. Without it the new component would wait for that frame
    // and the list below would be empty.
    h.Frame();
    auto* g = h.Create("A");
    g->AddComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    calls.clear();
    h.Frame(0.001);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(SceneTest, DeactivationDisablesSubtreeAndReactivationDoesNotRepeatAwakeOrStart) {
    auto* parent = h.Create("P");
    auto* child = h.Create("C", &parent->transform());
    child->AddComponent<Recorder>();
    h.Frame(0.001);
    calls.clear();
    // Switches the parent alone: the child keeps its own flag and is inactive through its
    // ancestor. OnDisable is made inside SetActive, before another frame runs.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable"}));
    h.Frame(0.001);
    EXPECT_EQ(calls.size(), 1u) << "an inactive component gets no Update";
    parent->SetActive(true);
    h.Frame(0.001);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectIsNotAwokenUntilActivated) {
    auto* g = h.Create("A");
    g->SetActive(false);
    g->AddComponent<Recorder>();
    h.RunFrames(2);
    EXPECT_TRUE(calls.empty());
    // The scene has already run two frames, so the calls held back until now are made inside
    // SetActive itself.
    g->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(SceneTest, DestroyIsDeferredButHandlesReadEmptyAtOnce) {
    auto* g = h.Create("A");
    auto* r = g->AddComponent<Recorder>();
    h.Frame(0.001);
    calls.clear();
    Ref<GameObject> ref(g);
    Ref<Recorder> cref(r);
    // Keeps the component's memory alive across Destroy, so the null from Lock() below has to come
    // from the destroyed state and not from an expired pointer.
    std::shared_ptr<Recorder> held = cref.Lock();
    ASSERT_EQ(held.get(), r);
    Destroy(g);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(cref.Lock(), nullptr) << "a destroyed object is not locked, even while memory is held";
    EXPECT_EQ(Ref<Recorder>().Lock(), nullptr);
    held.reset();
    // Destroy is split in two: OnDisable comes at once and the object can no longer be found by
    // name, while OnDestroy waits for the next frame, after which the object count is 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable"}));
    EXPECT_EQ(h.scene().Find("A"), nullptr);
    h.Frame(0.001);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(h.scene().ObjectCount(), 0u);
}

TEST_F(SceneTest, DestroyingAComponentLeavesItsObject) {
    auto* g = h.Create("A");
    auto* r = g->AddComponent<Recorder>();
    h.Frame(0.001);
    // The component is hidden from GetComponent straight away; the object's component list is
    // checked as empty after the frame that follows.
    Destroy(r);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    h.Frame(0.001);
    EXPECT_TRUE(g->Components().empty());
    EXPECT_NE(h.scene().Find("A"), nullptr);
}

TEST_F(SceneTest, FindByTypeIncludesDerivedAndSkipsInactive) {
    auto* a = h.Create("A");
    a->AddComponent<Derived>();
    auto* b = h.Create("B");
    b->AddComponent<Base>();
    auto* c = h.Create("C");
    c->AddComponent<Derived>();
    c->SetActive(false);
    // Of the three objects, c is inactive. A search for Base finds a (through Derived) and b, one
    // for Derived finds a alone, and passing true adds c to make three. The tag search further
    // down skips c in the same way.
    EXPECT_EQ(h.scene().FindObjectsOfType<Base>().size(), 2u);
    EXPECT_EQ(h.scene().FindObjectsOfType<Derived>().size(), 1u);
    EXPECT_EQ(h.scene().FindObjectsOfType<Base>(true).size(), 3u);
    a->tag = "Metaball_liquid";
    c->tag = "Metaball_liquid";
    EXPECT_EQ(h.scene().FindGameObjectsWithTag("Metaball_liquid"), std::vector<GameObject*>{a});
}

TEST_F(SceneTest, GetComponentInChildrenAndParent) {
    auto* root = h.Create("Root");
    auto* mid = h.Create("Mid", &root->transform());
    auto* leaf = h.Create("Leaf", &mid->transform());
    leaf->AddComponent<Derived>();
    root->AddComponent<Linker>();
    EXPECT_NE(root->GetComponentInChildren<Base>(), nullptr);
    EXPECT_NE(leaf->GetComponentInParent<Linker>(), nullptr);
    // leaf stays active in itself, but the search by default passes over what lies below an
    // inactive object; passing true brings it back.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Base>(true), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 1u);
}

TEST_F(SceneTest, InstantiateRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
    Scene& store = h.engine.templates();
    auto* tpl = store.CreateGameObject("Cup");
    auto* tplChild = store.CreateGameObject("Rim", &tpl->transform());
    tplChild->transform().SetLocalPosition({0, 2, 0});
    auto* tplBase = tplChild->AddComponent<Base>();
    auto* link = tpl->AddComponent<Linker>();
    auto* outside = h.Create("Table");
    link->child = tplChild;
    link->outside = outside;
    link->sibling = tplBase;
    link->list = {tplChild, outside};
    link->value = 7;

    // tpl lives in the template store, yet the copy lands in the running scene. glm::quat takes w
    // first, so (1, 0, 0, 0) means no rotation.
    auto* copy = Instantiate(tpl, glm::vec3(5, 1, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene(), &h.scene());
    auto* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    ASSERT_EQ(copy->transform().ChildCount(), 1);
    GameObject* copyChild = &copy->transform().GetChild(0)->gameObject();
    EXPECT_NE(copyChild, tplChild);
    // A reference is judged by its target: one inside the copied tree moves to the matching object
    // or component of the copy, one outside stays as it was. List elements are treated one by one,
    // so a single list can hold both kinds.
    EXPECT_EQ(cl->child.Get(), copyChild);
    EXPECT_EQ(cl->sibling.Get(), copyChild->GetComponent<Base>());
    EXPECT_EQ(cl->outside.Get(), outside);
    EXPECT_EQ(cl->list[0].Get(), copyChild);
    EXPECT_EQ(cl->list[1].Get(), outside);
    EXPECT_EQ(cl->value, 7);
    EXPECT_EQ(link->child.Get(), tplChild) << "the template is untouched";
    // The rim sits 2 above the cup, and the copy was placed at (5, 1, 0): y is 1 + 2 = 3 and x
    // stays 5.
    EXPECT_FLOAT_EQ(copyChild->transform().Position().y, 3.0f);
    EXPECT_FLOAT_EQ(copyChild->transform().Position().x, 5.0f);
}

TEST_F(SceneTest, TemplatesAreNeverUpdated) {
    auto* tpl = h.engine.templates().CreateGameObject("T");
    tpl->AddComponent<Recorder>();
    // Besides showing that the template gets no calls, these frames start the scene, so the copy
    // below is awoken inside Instantiate.
    h.RunFrames(3);
    EXPECT_TRUE(calls.empty());
    auto* copy = Instantiate(tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(SceneTest, InstantiateUnderParentKeepsLocalPlacement) {
    auto* tpl = h.engine.templates().CreateGameObject("T");
    tpl->transform().SetLocalPosition({1, 0, 0});
    auto* parent = h.Create("P");
    parent->transform().SetPosition({10, 10, 0});
    auto* copy = Instantiate(tpl, &parent->transform());
    EXPECT_EQ(copy->transform().Parent(), &parent->transform());
    // The template's position is taken as local to the new parent: 10 + 1 = 11.
    EXPECT_FLOAT_EQ(copy->transform().Position().x, 11.0f);
}

TEST_F(SceneTest, LoadSceneKeepsOnlyPersistentObjects) {
    auto* keep = h.Create("Keep");
    keep->AddComponent<Recorder>()->id = "keep";
    auto* gone = h.Create("Gone");
    gone->AddComponent<Recorder>()->id = "gone";
    DontDestroyOnLoad(keep);
    h.Frame(0.001);
    calls.clear();
    Ref<GameObject> keepRef(keep), goneRef(gone);
    h.engine.LoadScene("Next", [](Scene& s) { s.CreateGameObject("Fresh"); });
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(goneRef);
    // Unlike Destroy, LoadScene does not leave OnDestroy for the next frame. The kept object has
    // no entry at all, and as the list was cleared after its first Awake, the count of 0 below
    // means it was not awoken again.
    EXPECT_EQ(calls, (std::vector<std::string>{"gone.OnDisable", "gone.OnDestroy"}));
    h.Frame(0.001);
    EXPECT_NE(h.scene().Find("Keep"), nullptr);
    EXPECT_NE(h.scene().Find("Fresh"), nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "keep.Awake"), 0);
}

TEST_F(SceneTest, FixedStepsFollowScaledTime) {
    auto* g = h.Create("A");
    g->AddComponent<Recorder>();
    // Starts the component and leaves 0.001 s over, which is where the remainder below comes from:
    // 0.051 - 2 x 0.02 = 0.011.
    h.Frame(0.001);
    calls.clear();
    h.Frame(0.05);  // 0.05 s: two steps of 0.02, 0.011 carried over
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.FixedUpdate"), 2);
    calls.clear();
    // At scale 0 the frame adds no scaled time, and the 0.011 carried over is less than a step, so
    // even 0.1 s of clock time brings no FixedUpdate.
    Time::SetTimeScale(0.0f);
    h.Frame(0.1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.FixedUpdate"), 0);
    // The scale is set through a static call and not on the harness, so it is put back by hand for
    // whatever runs next.
    Time::SetTimeScale(1.0f);
}

// A system that notes its frames and its end.
struct NotingSystem : System {
    NotingSystem(std::vector<std::string>& calls, std::string id) : calls(calls), id(std::move(id)) {}
    ~NotingSystem() override { calls.push_back(id + ".~System"); }
    void LateFrame(Engine&, float) override { calls.push_back(id + ".LateFrame"); }
    std::vector<std::string>& calls;
    std::string id;
};

// Notes its destructor and not OnDestroy, as the test is about the moment the object itself is
// freed.
struct EndNoter : Component {
    ENGINE_COMPONENT(EndNoter)
    ~EndNoter() override {
        if (g_calls) g_calls->push_back("component.~Component");
    }
};

TEST(EngineTest, EmplacedSystemsRunAndEndAfterTheSceneNewestFirst) {
    std::vector<std::string> calls;
    g_calls = &calls;
    {
        // The inner block destroys the engine first and the clock it was made from second, while
        // calls, which the systems hold by reference, is still there to take their last notes.
        ManualClock clock;
        Engine engine(clock);
        auto& first = engine.Emplace<NotingSystem>(calls, "first");
        engine.Adopt(std::make_unique<NotingSystem>(calls, "second"));
        // With two systems of one type, the lookup gives the one added first.
        EXPECT_EQ(engine.GetSystem<NotingSystem>(), &first);
        engine.scene().CreateGameObject("G")->AddComponent<EndNoter>();
        clock.AdvanceSeconds(0.01);
        engine.Frame();
        EXPECT_EQ(calls, (std::vector<std::string>{"first.LateFrame", "second.LateFrame"}));
        calls.clear();
    }
    g_calls = nullptr;
    // The scene goes before the systems, so a component's destructor still finds them alive; the
    // systems then end in reverse order of being added.
    EXPECT_EQ(calls, (std::vector<std::string>{"component.~Component", "second.~System", "first.~System"}));
}

// The end of the test is itself a check: with the wrong order, reset() would touch freed memory,
// which shows as a crash or under a memory checker.
TEST(EngineTest, AnOwnedWorldOutlivesTheParticlesOfTheSceneItEndsWith) {
    ManualClock clock;
    auto engine = std::make_unique<Engine>(clock);
    auto& world = engine->Emplace<LiquidWorld>();
    for (int i = 0; i < 3; ++i)
        if (auto* p = world.Acquire(glm::vec4(1), glm::vec4(1), glm::vec2(0))) p->gameObject().SetActive(true);
    clock.AdvanceSeconds(0.02);
    engine->Frame();
    EXPECT_EQ(world.Particles().size(), 3u);
    engine.reset();   // the particles go with the scene, then the world: neither touches the other freed
}

TEST(TransformTest, WorldAndLocalConversionsAndSiblings) {
    SceneHarness h;
    auto* p = h.Create("P");
    p->transform().SetPosition({2, 0, 0});
    p->transform().SetLocalEulerAngles({0, 0, 90});
    p->transform().SetLocalScale({2, 2, 1});
    auto* c = h.Create("C", &p->transform());
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then position: the child's (1, 0, 0) becomes (2, 0, 0), turned by 90
    // degrees about z it is (0, 2, 0), and the parent's position brings it to (2, 2, 0).
    glm::vec3 w = c->transform().Position();
    EXPECT_NEAR(w.x, 2.0f, 1e-5);
    EXPECT_NEAR(w.y, 2.0f, 1e-5);
    glm::vec3 back = p->transform().InverseTransformPoint(w);
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(c->transform().EulerAngles().z, 90.0f, 1e-3);

    auto* c2 = h.Create("C2", &p->transform());
    EXPECT_EQ(c2->transform().GetSiblingIndex(), 1);
    // Moves C2 ahead of C. Find goes by name, so the new order does not affect it.
    c2->transform().SetSiblingIndex(0);
    EXPECT_EQ(p->transform().GetChild(0), &c2->transform());
    EXPECT_EQ(p->transform().Find("C"), &c->transform());

    // Re-parenting keeps the world position by default.
    c->transform().SetParent(nullptr);
    EXPECT_NEAR(c->transform().Position().y, 2.0f, 1e-5);
    // A parent inside its own subtree is refused.
    p->transform().SetParent(&c2->transform());
    // C2 is a child of P, so accepting it would make P its own ancestor. The old parent, none, is
    // kept and the refusal is logged.
    EXPECT_EQ(p->transform().Parent(), nullptr);
    EXPECT_TRUE(h.log.Contains("refused"));
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    SceneHarness h;
    auto* g = h.Create("G");
    // A turn of 342 degrees is the same as -18 and reads back as 342, not as a negative angle.
    // Each case turns a single axis, because a mix can read back as other angles for the same
    // rotation.
    for (glm::vec3 e : {glm::vec3(0, 0, 18), glm::vec3(0, 0, 342), glm::vec3(0, 60, 0), glm::vec3(30, 0, 0)}) {
        g->transform().SetLocalEulerAngles(e);
        glm::vec3 got = g->transform().LocalEulerAngles();
        EXPECT_NEAR(got.x, e.x, 1e-2);
        EXPECT_NEAR(got.y, e.y, 1e-2);
        EXPECT_NEAR(got.z, e.z, 1e-2);
    }
}

} // namespace
