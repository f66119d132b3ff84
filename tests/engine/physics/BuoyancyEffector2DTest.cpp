#include "PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Physics2D.h"

#include <cmath>

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// A tank: floor at y = 0, fluid area from y = 0 to 6 whose object sits at y = 0, surface at 2.
class BuoyancyEffector2DTest : public PhysicsFixture {
protected:
    BuoyancyEffector2DTest() {
        Box("Floor", {0, -0.5f}, {20, 1}, false);
        water = h.Create("Water");
        auto* area = water->AddComponent<BoxCollider2D>();
        area->isTrigger = true;
        area->size = {8, 6};
        area->offset = {0, 3};
        effector = water->AddComponent<BuoyancyEffector2D>();
        effector->density = 1;
        effector->surfaceLevel = 2;
        effector->linearDrag = 4;   // enough to calm the bobbing within a few seconds
    }
    // A 0.5 x 0.5 box whose mass per area is `relativeDensity` times the fluid's.
    GameObject* Floater(const char* name, float x, float relativeDensity) {
        auto* g = Box(name, {x, 4}, {0.5f, 0.5f}, true);
        g->GetComponent<Rigidbody2D>()->mass = 0.25f * relativeDensity;
        return g;
    }
    GameObject* water;
    BuoyancyEffector2D* effector;
};

TEST_F(BuoyancyEffector2DTest, LightBoxFloatsAtTheSurfaceAndFollowsItsLevel) {
    auto* box = Floater("Light", 0, 0.5f);
    Steps(200);
    // Half as dense as the fluid: half under water, its centre on the surface.
    EXPECT_NEAR(Pos(box).y, 2.0f, 0.05f);
    EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->Velocity().y, 0.0f, 0.05f);

    const float levels[] = {4.0f, 1.0f, 3.0f};
    for (float level : levels) {
        effector->surfaceLevel = level;
        Steps(200);
        EXPECT_NEAR(Pos(box).y, level, 0.05f) << "surface level " << level;
    }

    // The surface is relative to the area's own position.
    water->transform().SetPosition({0, 1, 0});
    Steps(200);
    EXPECT_NEAR(Pos(box).y, 4.0f, 0.05f);
    EXPECT_FLOAT_EQ(effector->SurfaceY(), 4.0f);
}

TEST_F(BuoyancyEffector2DTest, FloatingDepthFollowsTheBodysDensity) {
    auto* quarter = Floater("Quarter", -3, 0.25f);
    auto* heavy = Floater("Heavy", 0, 2.0f);
    auto* outside = Floater("Outside", 6, 0.25f);   // beside the area: just falls
    Steps(250);
    // A quarter as dense: a quarter of its 0.5 height under the surface.
    EXPECT_NEAR(Pos(quarter).y, 2.0f + 0.25f - 0.125f, 0.05f);
    EXPECT_NEAR(Pos(heavy).y, 0.25f, 0.02f);     // sinks to the floor
    EXPECT_NEAR(Pos(outside).y, 0.25f, 0.02f);
}

TEST_F(BuoyancyEffector2DTest, ZeroLevelEmptiesTheAreaAndDragCalmsABody) {
    auto* box = Floater("Light", 0, 0.5f);
    Steps(200);
    effector->surfaceLevel = 0;   // the game's empty cup
    Steps(100);
    EXPECT_NEAR(Pos(box).y, 0.25f, 0.02f);

    // Drag: a body thrown sideways through the fluid loses most of its speed in half a second.
    effector->surfaceLevel = 5;
    Steps(200);
    auto* rb = box->GetComponent<Rigidbody2D>();
    rb->SetVelocity({4, 0});
    Steps(25);
    EXPECT_LT(std::fabs(rb->Velocity().x), 2.0f);   // without drag it would keep all 4
}

TEST_F(BuoyancyEffector2DTest, IgnoredLayersAndBadSettingsFloatNothing) {
    auto* box = Floater("Light", 0, 0.5f);
    box->layer = 8;
    Physics2D::IgnoreLayerCollision(0, 8);   // floor and water are on layer 0
    box->transform().SetPosition({0, 1, 0});
    Steps(30);
    EXPECT_LT(Pos(box).y, 0.0f);   // neither floats nor stands on the floor
    Physics2D::IgnoreLayerCollision(0, 8, false);

    box->transform().SetPosition({0, 1, 0});
    box->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    effector->surfaceLevel = std::nanf("");
    Steps(100);
    EXPECT_NEAR(Pos(box).y, 0.25f, 0.02f);
    EXPECT_EQ(h.log.Count("surfaceLevel, density and drags must be finite"), 1);
}

TEST_F(BuoyancyEffector2DTest, WithoutATriggerColliderItWarnsOnce) {
    auto* dry = h.Create("Dry");
    dry->AddComponent<BoxCollider2D>();   // solid, not a trigger
    dry->AddComponent<BuoyancyEffector2D>();
    Steps(5);
    EXPECT_EQ(h.log.Count("BuoyancyEffector2D on 'Dry': needs a trigger collider"), 1);
}

} // namespace
