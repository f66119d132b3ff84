#include "PhysicsFixture.h"

#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

class PhysicsWorldTest : public PhysicsFixture {};

TEST_F(PhysicsWorldTest, DynamicBoxFallsOntoStaticGroundAndRestsOnIt) {
    Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 3}, {1, 1}, true);
    Steps(150);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.02f);
    EXPECT_NEAR(Pos(box).x, 0.0f, 1e-3f);
    EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->Velocity().y, 0.0f, 0.05f);
}

} // namespace
