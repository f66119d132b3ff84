// The rigid-body side of a drink: toppings dropped into a cup float on the liquid's buoyancy
// areas, and turning the phone pours them out into the drinking trigger, which consumes them.
#include "PhysicsFixture.h"

#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

struct Consumer : Component {
    ENGINE_COMPONENT(Consumer)
    int consumed = 0;
    void OnTriggerEnter2D(Collider2D* other) override {
        ++consumed;
        other->gameObject().SetActive(false);
    }
};

class CupScenarioTest : public PhysicsFixture {
protected:
    CupScenarioTest() {
        auto* cup = h.Create("Cup");
        cup->AddComponent<EdgeCollider2D>()->points = {{-3.5f, 10}, {-3, 0}, {3, 0}, {3.5f, 10}};
        for (float x : {-2.0f, 0.0f, 2.0f}) {
            auto* water = h.Create("Water");
            water->transform().SetPosition({x, 0, 0});
            auto* area = water->AddComponent<BoxCollider2D>();
            area->isTrigger = true;
            area->size = {2, 10};
            area->offset = {0, 5};
            auto* e = water->AddComponent<BuoyancyEffector2D>();
            e->density = 1;
            e->linearDrag = 4;
            e->surfaceLevel = 5;
            areas.push_back(e);
        }
        auto* mouth = h.Create("Mouth");
        mouth->transform().SetPosition({0, 16, 0});
        auto* trigger = mouth->AddComponent<BoxCollider2D>();
        trigger->isTrigger = true;
        trigger->size = {40, 4};
        consumer = mouth->AddComponent<Consumer>();
        for (int i = 0; i < 6; ++i) {
            auto* t = h.Create("Topping");
            t->transform().SetPosition({-2.5f + static_cast<float>(i), 8, 0});
            t->transform().SetLocalScale({0.6f, 0.6f, 1});
            t->transform().SetEulerAngles({0, 0, static_cast<float>(i * 30 - 90)});
            t->AddComponent<BoxCollider2D>();
            t->AddComponent<Rigidbody2D>()->mass = 0.5f * 0.36f;   // half the liquid's density
            toppings.push_back(t);
        }
    }
    std::vector<BuoyancyEffector2D*> areas;
    std::vector<GameObject*> toppings;
    Consumer* consumer;
};

TEST_F(CupScenarioTest, ToppingsFloatThenPourOutIntoTheDrinkingTrigger) {
    h.RunSeconds(5);
    for (auto* t : toppings) {
        EXPECT_GT(Pos(t).y, 4.4f) << "floats";
        EXPECT_LT(Pos(t).y, 5.6f) << "on the surface";
        EXPECT_GT(Pos(t).x, -3.5f);
        EXPECT_LT(Pos(t).x, 3.5f);
    }
    EXPECT_EQ(consumer->consumed, 0);

    // Upside down and tilted: the gauges read nothing and everything runs out of the top.
    Physics2D::SetGravity({-3, 9.3f});
    for (auto* a : areas) a->surfaceLevel = 0;
    h.RunSeconds(4);
    EXPECT_EQ(consumer->consumed, 6);
    for (auto* t : toppings) EXPECT_FALSE(t->ActiveSelf());
    EXPECT_EQ(world.BodyCount(), 5);   // the cup, the three areas and the mouth remain
}

} // namespace
