/*
 * Checks an object pool that keeps a list of instances for each template and hands out inactive
 * ones before making new ones. An instance counts as free while it is inactive: the caller
 * activates it after taking it and deactivates it to give it back. Reuse resets the position and
 * leaves the rest of the object as its last user left it.
 */
#include "support/SceneHarness.h"

#include "framework/core/ObjectPooling.h"

#include <gtest/gtest.h>

using testing_support::SceneHarness;
using ZOLT::ObjectPooling;

namespace {

struct Marker : engine::Component {
    ENGINE_COMPONENT(Marker)
    int uses = 0;
};

struct PoolFixture : ::testing::Test {
    SceneHarness h;
    ObjectPooling* pool = nullptr;
    engine::GameObject* tpl = nullptr;
    void SetUp() override {
        auto* g = h.Create("Pool");
        // A position away from the origin lets a test tell the pool's own place from a default of
        // zero.
        g->transform().SetPosition({4, 5, 0});
        pool = g->AddComponent<ObjectPooling>();
        tpl = h.engine.templates().CreateGameObject("Valve");
        h.Frame();
    }
};

TEST_F(PoolFixture, FirstRequestMakesAnInstanceAtThePosition) {
    auto* o = pool->GetObject(tpl, {1.5f, -2.0f});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->transform().Position(), glm::vec3(1.5f, -2.0f, 0.0f));
    EXPECT_EQ(o->transform().Parent(), nullptr);
    EXPECT_EQ(pool->ObjectList[tpl].size(), 1u);
    // The first instance is still active and so not free. Without a position argument the new one
    // is placed where the pool stands.
    auto* atPool = pool->GetObject(tpl);
    EXPECT_EQ(atPool->transform().Position(), glm::vec3(4, 5, 0));
}

TEST_F(PoolFixture, FreeInstancesAreReusedInCreationOrderWithOnlyThePositionReset) {
    auto* a = pool->GetObject(tpl, {0, 0});
    auto* b = pool->GetObject(tpl, {0, 0});
    EXPECT_NE(a, b);
    // Scale and rotation are changed so that the checks below can show they survive reuse.
    a->transform().SetLocalScale({2, 2, 2});
    a->transform().SetLocalEulerAngles({0, 0, 45});
    // b is freed before a, yet a comes back first: the order of creation decides, not the order of
    // release.
    b->SetActive(false);
    a->SetActive(false);
    auto* first = pool->GetObject(tpl, {3, 3});
    EXPECT_FALSE(first->ActiveSelf()) << "returned still inactive";
    // Asking does not reserve an instance. Two requests without an activation in between return
    // the same object, so callers must activate what they take before asking again.
    EXPECT_EQ(pool->GetObject(tpl, {3, 3}), first) << "free until its user activates it";
    first->SetActive(true);  // the caller activates what it took
    auto* second = pool->GetObject(tpl, {3, 3});
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    EXPECT_EQ(first->transform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_NEAR(first->transform().LocalEulerAngles().z, 45.0f, 1e-3);
    EXPECT_EQ(first->transform().Position(), glm::vec3(3, 3, 0));
    // Five requests were served by two instances.
    EXPECT_EQ(pool->ObjectList[tpl].size(), 2u);
}

TEST_F(PoolFixture, GetObjectTypeAddsTheComponentOnce) {
    auto* m = pool->GetObjectType<Marker>(tpl, {0, 0});
    ASSERT_NE(m, nullptr);
    m->uses = 1;
    m->gameObject().SetActive(false);
    // The instance is reused with the component from the first call, so no second Marker may
    // appear on it.
    auto* again = pool->GetObjectType<Marker>(tpl, {0, 0});
    EXPECT_EQ(again, m);
    EXPECT_EQ(again->gameObject().GetComponents<Marker>().size(), 1u);
}

TEST_F(PoolFixture, InactiveTemplateGivesInactiveInstanceAndDestroyedInstancesAreDropped) {
    auto* off = h.engine.templates().CreateGameObject("Off");
    off->SetActive(false);
    auto* o = pool->GetObject(off, {0, 0});
    EXPECT_FALSE(o->ActiveSelf());
    // An active instance would not be reused anyway, so a different pointer proves little; the
    // list size of 1 below shows that the destroyed entry was removed.
    o->SetActive(true);
    engine::Destroy(o);
    auto* fresh = pool->GetObject(off, {0, 0});
    EXPECT_NE(fresh, o);
    EXPECT_EQ(pool->ObjectList[off].size(), 1u);
}

TEST_F(PoolFixture, PoolSurvivesASceneChange) {
    h.engine.LoadScene("Next", nullptr);
    h.Frame();
    EXPECT_EQ(ObjectPooling::Instant(), pool);
}

} // namespace
