/*
 * Checks how a component class keeps one registered instance per singleton type. Components are
 * added first and a frame then runs their Awake, so a test controls what is registered when
 * Instant is called. Warnings are read from the log captured by the harness.
 */
#include "support/SceneHarness.h"

#include "engine/core/Ref.h"
#include "framework/core/Singleton.h"

#include <gtest/gtest.h>

using testing_support::SceneHarness;

namespace {

struct Manager : ZOLT::Singleton<Manager> {
    ENGINE_COMPONENT(Manager)
    int id = 0;
};

struct Base : ZOLT::Singleton<Base> {
    ENGINE_COMPONENT(Base)
};
struct Special : Base {
    ENGINE_COMPONENT(Special)
};

// Asks for the manager during its own Awake, which is how a test reaches Instant before the
// manager has registered.
struct EarlyReader : engine::Component {
    ENGINE_COMPONENT(EarlyReader)
    Manager* seen = nullptr;
    void Awake() override { seen = Manager::Instant(); }
};

constexpr const char* kWarning = "[Kestan3rdLib]==> Singleton doesnt exist!!! <==";

TEST(SingletonTest, SecondInstanceOnAnotherObjectDestroysItsObject) {
    SceneHarness h;
    auto* a = h.Create("A");
    a->AddComponent<Manager>()->id = 1;
    auto* b = h.Create("B");
    b->AddComponent<Manager>()->id = 2;
    // The Refs are taken before the frame because b dies in it. A Ref turns false once its target
    // is destroyed, while a raw pointer would dangle.
    engine::Ref<engine::GameObject> aRef(a), bRef(b);
    h.Frame();
    EXPECT_EQ(Manager::Instant()->id, 1);
    EXPECT_FALSE(bRef) << "the second object destroyed itself";
    EXPECT_TRUE(aRef);
    EXPECT_FALSE(h.log.Contains("Kestan3rdLib]==> Singleton")) << "nothing logged";
}

// The rule compares objects, not components. A duplicate on the registered instance's own object
// leaves that object alive and the first component registered.
TEST(SingletonTest, SecondComponentOnTheSameObjectDestroysNothing) {
    SceneHarness h;
    auto* a = h.Create("A");
    auto* first = a->AddComponent<Manager>();
    a->AddComponent<Manager>();
    h.Frame();
    EXPECT_FALSE(a->IsDestroyed());
    EXPECT_EQ(Manager::Instant(), first);
}

TEST(SingletonTest, InstantBeforeCreationSearchesTheSceneWithAWarning) {
    SceneHarness h;
    // The reader is created first, so its Awake runs before the manager's.
    auto* reader = h.Create("Reader")->AddComponent<EarlyReader>();
    auto* m = h.Create("M")->AddComponent<Manager>();
    h.Frame();
    EXPECT_EQ(reader->seen, m);
    EXPECT_EQ(h.log.Count(kWarning, engine::LogLevel::Warning), 1);
}

TEST(SingletonTest, EmptySlotWarnsOnEveryCallAndDestroyedInstanceIsSearchedAgain) {
    SceneHarness h;
    EXPECT_EQ(Manager::Instant(), nullptr);
    // A failed search leaves the slot empty, so the second call searches and warns again, giving
    // two warnings for two calls.
    EXPECT_EQ(Manager::Instant(), nullptr);
    EXPECT_EQ(h.log.Count(kWarning), 2);
    auto* a = h.Create("A");
    a->AddComponent<Manager>()->id = 1;
    h.Frame();
    engine::Destroy(a);
    // No frame runs after b is added, so Instant has to find id 2 by searching the scene.
    auto* b = h.Create("B");
    b->AddComponent<Manager>()->id = 2;
    EXPECT_FALSE(b->IsDestroyed()) << "a destroyed registrant does not block a new one";
    EXPECT_EQ(Manager::Instant()->id, 2);
}

// Special inherits Singleton<Base> and has no slot of its own, so its instance is reached through
// Base::Instant.
TEST(SingletonTest, DerivedClassIsFoundUnderItsBaseSlot) {
    SceneHarness h;
    auto* s = h.Create("S")->AddComponent<Special>();
    h.Frame();
    EXPECT_EQ(Base::Instant(), s);
}

} // namespace
