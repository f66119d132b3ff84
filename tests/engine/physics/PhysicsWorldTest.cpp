/*
 * Puts colliders and rigidbodies into a scene, lets PhysicsWorld step them and compares where the
 * objects end up. The fixture runs one step of 0.02 s per frame, so Steps(50) is one second. A
 * test changes transforms, shapes or settings directly, and a following step takes the changes in,
 * simulates, and writes the bodies' places back to the transforms. That is why nearly every check
 * comes after a call to Steps. A collider without a rigidbody counts as a static body of its own.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"

#include <cmath>
#include <limits>

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

class PhysicsWorldTest : public PhysicsFixture {};

TEST_F(PhysicsWorldTest, DynamicBoxFallsOntoStaticGroundAndWritesBackItsPlace) {
    // Centre at -0.5 and height 1 put the top of the ground at y = 0, so a resting object's height
    // is simply half its own size.
    Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 3}, {1, 1}, true);
    box->transform().SetPosition({0, 3, 5});   // z is the object's own business
    // The fall of 2.5 units takes about 0.71 s, and the rest of the 3 s lets the box settle.
    Steps(150);
    glm::vec3 p = box->transform().Position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
    EXPECT_NEAR(box->GetComponent<Rigidbody2D>()->Velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, BodyRotationIsWrittenBackAsZRotation) {
    auto* wheel = h.Create("Wheel");
    wheel->AddComponent<CircleCollider2D>();
    auto* rb = wheel->AddComponent<Rigidbody2D>();
    // Without gravity and damping nothing changes the spin, so the angle is just rate times time.
    rb->gravityScale = 0;
    rb->angularDrag = 0;
    rb->SetAngularVelocity(90);   // degrees per second, given before the body exists
    Steps(50);                    // one second
    EXPECT_NEAR(wheel->transform().EulerAngles().z, 90.0f, 1.0f);
    EXPECT_NEAR(rb->AngularVelocity(), 90.0f, 0.5f);

    // A mirrored object (turned 180 degrees about y) stays mirrored while it spins.
    wheel->transform().SetRotation(glm::angleAxis(3.14159265f, glm::vec3(0, 1, 0)));
    // The new rotation replaced the 90 degrees turned so far, so this second adds 90 degrees to
    // the mirrored pose.
    Steps(50);
    glm::vec3 forward = wheel->transform().Rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.z, -1.0f, 1e-4f);
    glm::vec3 right = wheel->transform().Rotation() * glm::vec3(1, 0, 0);
    // The half turn about y points the local x axis to 180 degrees. A further 90 make 270, which
    // atan2 reports as -90, hence the 360 taken off.
    EXPECT_NEAR(std::atan2(right.y, right.x), glm::radians(180.0f + 90.0f - 360.0f), 0.03f);
}

TEST_F(PhysicsWorldTest, ColliderOfInactiveObjectTakesNoPartUntilActiveAgain) {
    auto* ground = Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 1}, {1, 1}, true);
    Steps(50);
    ASSERT_NEAR(Pos(box).y, 0.5f, 0.02f);
    int fixtures = world.FixtureCount();

    ground->SetActive(false);
    EXPECT_EQ(world.FixtureCount(), fixtures - 1);   // gone at once, not at the next step
    Steps(10);
    // Ten steps of free fall cover 9.81 * 0.0004 * 55 = 0.216, from 0.5 to about 0.28. The box
    // must therefore wake as soon as the ground is gone.
    EXPECT_LT(Pos(box).y, 0.3f);

    box->transform().SetPosition({0, 1, 0});
    // Clears the speed gained while there was no ground, so the second landing starts from rest.
    box->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    ground->SetActive(true);
    Steps(50);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, DestroyedObjectsLeaveTheWorld) {
    auto* ground = Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 1}, {1, 1}, true);
    Steps(2);
    // One body for the box and one static body for the ground, which has no Rigidbody2D.
    EXPECT_EQ(world.BodyCount(), 2);
    Destroy(ground);
    Destroy(box);
    Steps(1);
    EXPECT_EQ(world.BodyCount(), 0);
    EXPECT_EQ(world.FixtureCount(), 0);
}

TEST_F(PhysicsWorldTest, DeactivatedRigidbodyLeavesItsCollidersBehindAsStatic) {
    auto* parent = h.Create("Body");
    auto* rb = parent->AddComponent<Rigidbody2D>();
    // Without gravity the part stays at (2, 0), where the last check looks for it.
    rb->gravityScale = 0;
    auto* child = h.Create("Part", &parent->transform());
    child->transform().SetLocalPosition({2, 0, 0});
    auto* part = child->AddComponent<BoxCollider2D>();
    Steps(1);
    // A collider on a child belongs to the rigidbody of its parent.
    ASSERT_EQ(part->AttachedRigidbody(), rb);
    rb->SetEnabled(false);
    // The body is gone at once, while the collider's new attachment is checked after the next
    // step.
    EXPECT_EQ(rb->Body(), nullptr);
    Steps(1);
    EXPECT_EQ(part->AttachedRigidbody(), nullptr);
    EXPECT_TRUE(part->InWorld());
    EXPECT_TRUE(part->OverlapPoint({2, 0}));
}

// The object's lossy scale shapes the collider: each case rests on the ground at y = 0.
struct ScaleCase {
    const char* name;
    glm::vec3 parentScale;
    glm::vec3 scale;
    // Picks a circle collider of radius 0.5 before scaling, in place of a 1 x 1 box.
    bool circle;
    float restY;   // expected resting height of the object
};

TEST_F(PhysicsWorldTest, ScaledCollidersRestAtTheirScaledSize) {
    // The height is half the scaled size. A parent scale of 2 counts like an own scale of 2, and a
    // negative scale counts by its absolute value. A circle cannot become an ellipse, so it takes
    // the larger factor: 0.5 * 3 = 1.5.
    const ScaleCase cases[] = {
        {"box x2", {1, 1, 1}, {2, 2, 1}, false, 1.0f},
        {"box tall", {1, 1, 1}, {1, 3, 1}, false, 1.5f},
        {"box under scaled parent", {2, 2, 1}, {1, 1, 1}, false, 1.0f},
        {"box flipped", {1, 1, 1}, {-1, -2, 1}, false, 1.0f},
        {"circle non-uniform", {1, 1, 1}, {1, 3, 1}, true, 1.5f},
    };
    Box("Ground", {0, -0.5f}, {100, 1}, false);
    std::vector<GameObject*> objs;
    // Objects stand 10 apart from -40 to 0, too far to touch each other and well within the
    // ground's 100 units.
    float x = -40;
    for (const auto& c : cases) {
        auto* parent = h.Create(std::string(c.name) + " parent");
        parent->transform().SetPosition({x, 4, 0});
        parent->transform().SetLocalScale(c.parentScale);
        auto* g = h.Create(c.name, &parent->transform());
        g->transform().SetLocalScale(c.scale);
        if (c.circle) g->AddComponent<CircleCollider2D>();
        else g->AddComponent<BoxCollider2D>();
        // Keeps the tall boxes from tipping over, which would change their resting height.
        g->AddComponent<Rigidbody2D>()->freezeRotation = true;
        objs.push_back(g);
        x += 10;
    }
    Steps(150);
    for (size_t i = 0; i < objs.size(); ++i)
        EXPECT_NEAR(Pos(objs[i]).y, cases[i].restY, 0.03f) << cases[i].name;
}

TEST_F(PhysicsWorldTest, ShapeChangesRebuildTheFixtures) {
    Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 1}, {1, 1}, true);
    box->GetComponent<Rigidbody2D>()->freezeRotation = true;
    Steps(50);
    ASSERT_NEAR(Pos(box).y, 0.5f, 0.02f);
    // Setting the field is enough, and the next step finds the change. The taller box now reaches
    // 1 unit into the ground and has to be pushed out to 1.5.
    box->GetComponent<BoxCollider2D>()->size = {1, 3};
    Steps(60);
    EXPECT_NEAR(Pos(box).y, 1.5f, 0.03f);
    // Half of the height 3 is 1.5, so the box sinks to 0.75. A scale change must rebuild the
    // fixture just as a size change does.
    box->transform().SetLocalScale({1, 0.5f, 1});
    Steps(60);
    EXPECT_NEAR(Pos(box).y, 0.75f, 0.03f);
}

TEST_F(PhysicsWorldTest, LayerCollisionMatrixLetsIgnoredLayersPassThrough) {
    auto* ground = Box("Ground", {0, -0.5f}, {10, 1}, false);
    ground->layer = 9;
    auto* box = Box("Box", {0, 1}, {1, 1}, true);
    box->layer = 8;
    Physics2D::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, since the matrix is symmetric.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
    Steps(30);
    // 30 steps fall about 1.82 units, from 1 to -0.82, which is clearly through the ground.
    EXPECT_LT(Pos(box).y, -0.5f);

    Physics2D::IgnoreLayerCollision(8, 9, false);
    box->transform().SetPosition({0, 1, 0});
    box->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    Steps(50);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.02f);

    // A layer change at run time takes effect at the next step.
    box->layer = 10;
    // The box is resting on the ground at this point, so the change must also drop a contact that
    // already exists and wake the box.
    Physics2D::IgnoreLayerCollision(10, 9);
    Steps(30);
    EXPECT_LT(Pos(box).y, -0.5f);
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsItsObjectAndPushesWhatItMeets) {
    Box("Ground", {0, -0.5f}, {40, 1}, false);
    auto* crate = Box("Crate", {2, 0.5f}, {1, 1}, true);
    auto* pusher = Box("Pusher", {0, 0.5f}, {0.5f, 1}, true);
    auto* rb = pusher->GetComponent<Rigidbody2D>();
    // Set before the first step, so the body starts out as kinematic and gravity does not pull the
    // pusher down.
    rb->bodyType = RigidbodyType2D::Kinematic;
    for (int i = 0; i < 100; ++i) {   // 2 s at 2 units per second
        pusher->transform().SetPosition({0.04f * static_cast<float>(i + 1), 0.5f, 0});
        // One step per move: the body gets the velocity that carries it to the object's new place,
        // so it pushes the crate where a plain jump would overlap it.
        Steps(1);
    }
    EXPECT_NEAR(Pos(pusher).x, 4.0f, 1e-4f);           // lands exactly where it was put
    // Half widths of 0.25 and 0.5 put touching centres 0.75 apart, and 0.7 leaves room for the
    // solver's slight overlap.
    EXPECT_GT(Pos(crate).x, Pos(pusher).x + 0.7f);     // pushed ahead, not overlapped
    EXPECT_NEAR(Pos(crate).y, 0.5f, 0.05f);
    // If the velocity of the sweep stayed on the body, the pusher would drift on after the last
    // move.
    EXPECT_EQ(rb->Velocity(), glm::vec2(0.0f));        // the sweep does not stick

    // A kinematic body with its own velocity moves its object.
    rb->SetVelocity({0, 1});
    // One second at 1 unit per second lifts it from 0.5 to 1.5.
    Steps(50);
    EXPECT_NEAR(Pos(pusher).y, 1.5f, 0.01f);
}

TEST_F(PhysicsWorldTest, StaticColliderMovedByGameCodeCarriesWhatRestsOnIt) {
    auto* shelf = Box("Shelf", {0, 0}, {4, 0.5f}, false);
    auto* box = Box("Box", {0, 0.8f}, {1, 1}, true);
    Steps(50);
    // The shelf's top is at 0.25, and half the box adds 0.5. Lowering the shelf by 2 moves the
    // resting height to -1.25.
    ASSERT_NEAR(Pos(box).y, 0.75f, 0.02f);
    shelf->transform().SetPosition({0, -2, 0});
    // The box may be asleep after a second of rest, so moving the shelf has to wake it or it would
    // hang in the air.
    Steps(60);
    EXPECT_NEAR(Pos(box).y, -1.25f, 0.02f);
}

TEST_F(PhysicsWorldTest, BodySettingsApplyAtTheNextStep) {
    auto* g = h.Create("Body");
    g->AddComponent<BoxCollider2D>();
    auto* rb = g->AddComponent<Rigidbody2D>();
    rb->mass = 2;
    rb->AddForce({1, 0}, ForceMode2D::Impulse);   // before the body exists: kept
    rb->gravityScale = 0;
    Steps(1);
    EXPECT_FLOAT_EQ(rb->ActualMass(), 2.0f);
    // An impulse of 1 on a mass of 2 gives 0.5, so the mass was applied before the stored impulse.
    EXPECT_NEAR(rb->Velocity().x, 0.5f, 1e-5f);

    rb->useAutoMass = true;
    g->GetComponent<BoxCollider2D>()->density = 3;
    Steps(1);
    // Automatic mass is density times area, 3 * 1, and takes the place of the mass of 2 set
    // before.
    EXPECT_NEAR(rb->ActualMass(), 3.0f, 1e-5f);

    // Gravity returns in the same step in which the body turns static, so the unchanged y below
    // shows that a static body ignores it.
    rb->gravityScale = 1;
    rb->bodyType = RigidbodyType2D::Static;
    Steps(10);
    EXPECT_NEAR(Pos(g).x, 2 * 0.5f * 0.02f, 1e-4f);   // it moved two steps, then stood still
    EXPECT_NEAR(Pos(g).y, 0.0f, 1e-6f);

    rb->bodyType = RigidbodyType2D::Dynamic;
    // Dynamic again and under gravity, but a body that is not simulated must hold its place until
    // the flag returns.
    rb->simulated = false;
    Steps(10);
    EXPECT_NEAR(Pos(g).y, 0.0f, 1e-6f);
    rb->simulated = true;
    Steps(10);
    EXPECT_LT(Pos(g).y, -0.01f);
}

TEST_F(PhysicsWorldTest, FreezeRotationKeepsABodyUpright) {
    Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 0.5f}, {1, 1}, true);
    auto* rb = box->GetComponent<Rigidbody2D>();
    rb->freezeRotation = true;
    // Given before the first step, so the stored torque must meet a body whose rotation is already
    // frozen.
    rb->AddTorque(50, ForceMode2D::Impulse);
    Steps(20);
    EXPECT_NEAR(box->transform().EulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, InstantiatedBodyGetsItsOwnBody) {
    // Templates live apart from the running scene, so their components must not enter the world.
    auto* tmpl = h.engine.templates().CreateGameObject("Topping");
    tmpl->AddComponent<CircleCollider2D>()->radius = 0.25f;
    tmpl->AddComponent<Rigidbody2D>();
    Box("Ground", {0, -0.5f}, {10, 1}, false);
    Steps(1);
    EXPECT_EQ(world.BodyCount(), 1);   // the template takes no part

    // The quaternion takes w first, so (1, 0, 0, 0) is no rotation.
    auto* a = Instantiate(tmpl, glm::vec3(-1, 1, 0), glm::quat(1, 0, 0, 0));
    auto* b = Instantiate(tmpl, glm::vec3(1, 1, 0), glm::quat(1, 0, 0, 0));
    Steps(60);
    EXPECT_EQ(world.BodyCount(), 3);
    EXPECT_NEAR(Pos(a).y, 0.25f, 0.02f);
    EXPECT_NEAR(Pos(b).y, 0.25f, 0.02f);
    // A copied body pointer would make both objects share one body, and ending one would leave the
    // other dangling.
    EXPECT_NE(a->GetComponent<Rigidbody2D>()->Body(), b->GetComponent<Rigidbody2D>()->Body());

    // A copy of a moving object starts at rest where the copy is placed.
    a->GetComponent<Rigidbody2D>()->SetVelocity({5, 5});
    auto* c = Instantiate(a, glm::vec3(3, 1, 0), glm::quat(1, 0, 0, 0));
    Steps(1);
    // Only x is compared, because one step of gravity has already changed y.
    EXPECT_EQ(c->GetComponent<Rigidbody2D>()->Velocity().x, 0.0f);
    EXPECT_NEAR(Pos(c).x, 3.0f, 1e-5f);
}

TEST_F(PhysicsWorldTest, ConcavePolygonAndEdgeCupsHoldABall) {
    // A U-shaped polygon cup and an edge-chain cup, each with a ball dropped in.
    auto* cupA = h.Create("PolygonCup");
    cupA->transform().SetPosition({-5, 0, 0});
    // The outline is concave while Box2D polygons are convex, so the ball stays inside only if the
    // cup is cut into pieces and not filled up.
    cupA->AddComponent<PolygonCollider2D>()->points = {{-2, 0}, {2, 0}, {2, 3}, {1.8f, 3}, {1.8f, 0.2f},
                                                      {-1.8f, 0.2f}, {-1.8f, 3}, {-2, 3}};
    auto* cupB = h.Create("EdgeCup");
    cupB->transform().SetPosition({5, 0, 0});
    cupB->AddComponent<EdgeCollider2D>()->points = {{-2, 3}, {-2, 0}, {2, 0}, {2, 3}};
    auto* ballA = h.Create("BallA");
    ballA->transform().SetPosition({-5.5f, 2.5f, 0});
    ballA->AddComponent<CircleCollider2D>()->radius = 0.3f;
    // The sideways speed drives the ball against the wall, so the walls are tested as well as the
    // floor.
    ballA->AddComponent<Rigidbody2D>()->SetVelocity({6, 0});
    auto* ballB = h.Create("BallB");
    ballB->transform().SetPosition({4.5f, 2.5f, 0});
    ballB->AddComponent<CircleCollider2D>()->radius = 0.3f;
    ballB->AddComponent<Rigidbody2D>()->SetVelocity({6, 0});
    Steps(250);
    // The polygon's floor is 0.2 thick and the ball's radius is 0.3, which gives 0.5. The edge
    // chain has no such thickness, so the other ball rests at 0.3.
    EXPECT_NEAR(Pos(ballA).y, 0.5f, 0.03f);
    // The inner walls are at -5 - 1.8 = -6.8 and -5 + 1.8 = -3.2. For the edge cup they are at 5 -
    // 2 = 3 and 5 + 2 = 7.
    EXPECT_GT(Pos(ballA).x, -6.8f);
    EXPECT_LT(Pos(ballA).x, -3.2f);
    EXPECT_NEAR(Pos(ballB).y, 0.3f, 0.03f);
    EXPECT_GT(Pos(ballB).x, 3.0f);
    EXPECT_LT(Pos(ballB).x, 7.0f);
}

TEST_F(PhysicsWorldTest, GravityCanBeTurned) {
    auto* g = Box("Box", {0, 0}, {1, 1}, true);
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(0, -9.81f));
    Steps(1);   // the body sleeps on nothing: turning gravity must wake it
    Physics2D::SetGravity({9.81f, 0});
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(9.81f, 0));
    Steps(50);
    // 50 steps of 0.02 s at 9.81 give 9.81, so the new gravity must act from the first of them.
    EXPECT_NEAR(g->GetComponent<Rigidbody2D>()->Velocity().x, 9.81f, 0.05f);
}

TEST_F(PhysicsWorldTest, NonFiniteInputIsRefusedWithAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto* box = Box("Box", {0, 0}, {1, 1}, true);
    auto* rb = box->GetComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    Steps(1);

    rb->SetVelocity({nan, 0});
    // One bad component refuses the whole vector.
    rb->AddForce({0, inf});
    rb->SetAngularVelocity(nan);
    Physics2D::SetGravity({nan, 1});
    // Refused values leave the old ones in place and are not replaced by zero or clamped.
    EXPECT_EQ(rb->Velocity(), glm::vec2(0.0f));
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(0, -9.81f));
    EXPECT_GE(h.log.Count("not a finite number", LogLevel::Warning), 3);
    EXPECT_TRUE(h.log.Contains("gravity (nan, 1) is not finite"));

    // A NaN placement never reaches Box2D; the body waits where it was, warned once.
    box->transform().SetPosition({nan, 2, 0});
    Steps(5);
    // Five steps saw the bad place, so a count of 1 means the warning is not repeated on each
    // step.
    EXPECT_EQ(h.log.Count("position or rotation is not finite"), 1);
    EXPECT_TRUE(std::isfinite(rb->Position().x));
    // A finite place ends the wait, and the body follows the object again.
    box->transform().SetPosition({3, 2, 0});
    Steps(1);
    EXPECT_NEAR(rb->Position().x, 3.0f, 1e-5f);

    rb->mass = -1;
    rb->drag = nan;
    Steps(2);
    EXPECT_TRUE(h.log.Contains("mass -1 must be positive"));
    EXPECT_EQ(h.log.Count("gravityScale, drag and angularDrag must be finite"), 1);
    // A mass that is not positive is replaced by a tiny positive one, because the solver divides
    // by the mass.
    EXPECT_FLOAT_EQ(rb->ActualMass(), 0.0001f);

    // A finite force too large for the solver: the body is put back, nothing non-finite escapes.
    glm::vec2 before = Pos(box);
    rb->drag = 0;
    // 3e38 is just below the largest float, about 3.4e38, so it passes the check for finite input.
    // Divided by the mass of 0.0001 it overflows inside the step.
    rb->AddForce({3e38f, 0});
    Steps(1);
    EXPECT_TRUE(h.log.Contains("its motion overflowed"));
    EXPECT_EQ(Pos(box), before);
    EXPECT_EQ(rb->Velocity(), glm::vec2(0.0f));
}

struct BadShape {
    const char* name;
    // Adds the faulty collider to the given object, and may change the object itself, as the
    // zero-scale case does.
    std::function<void(GameObject*)> add;
    const char* warning;
};

TEST_F(PhysicsWorldTest, BadShapesGiveNoFixtureAndOneWarning) {
    // The zero-scale box has a valid size but collapses to a line once scaled, so its warning is
    // the one for a shape without area.
    const BadShape cases[] = {
        {"zero box", [](GameObject* g) { g->AddComponent<BoxCollider2D>()->size = {0, 1}; }, "must be positive"},
        {"negative circle", [](GameObject* g) { g->AddComponent<CircleCollider2D>()->radius = -1; }, "cannot collide"},
        {"flat polygon",
         [](GameObject* g) { g->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {1, 0}, {2, 0}}; },
         "encloses no area"},
        {"NaN polygon",
         [](GameObject* g) {
             g->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {1, 0}, {std::nanf(""), 1}};
         },
         "not a finite number"},
        {"one-point edge", [](GameObject* g) { g->AddComponent<EdgeCollider2D>()->points = {{0, 0}}; },
         "at least two points"},
        {"zero-scale box", [](GameObject* g) {
             g->transform().SetLocalScale({0, 1, 1});
             g->AddComponent<BoxCollider2D>();
         }, "encloses no area"},
    };
    for (const auto& c : cases) {
        auto* g = h.Create(c.name);
        c.add(g);
        g->AddComponent<Rigidbody2D>()->gravityScale = 0;
    }
    // Several steps, so that a warning repeated on each of them would raise the counts below.
    Steps(3);
    EXPECT_EQ(world.FixtureCount(), 0);
    // The object's name in the message ties each warning to its own case. The second loop then
    // looks for the wording anywhere in the log.
    for (const auto& c : cases)
        EXPECT_EQ(h.log.Count(std::string("on '") + c.name + "': "), 1) << c.name << "\n" << h.log.Text();
    for (const auto& c : cases) EXPECT_TRUE(h.log.Contains(c.warning)) << c.name;
}

TEST_F(PhysicsWorldTest, ComponentsEnabledBeforeTheWorldWasAddedAreTakenIn) {
    // Taken out before the objects exist, so their components are enabled without a world and have
    // to be found when it is added again.
    h.engine.RemoveSystem(&world);
    Box("Ground", {0, -0.5f}, {10, 1}, false);
    auto* box = Box("Box", {0, 1}, {1, 1}, true);
    Steps(1);   // enabled with no world around
    h.engine.AddSystem(&world);
    Steps(50);
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.02f);
}

} // namespace

namespace {

TEST(PhysicsWorldLifetime, SceneChangesAndEitherEndingOrderLeaveNothingBehind) {
    // Held by pointer so that the test can choose whether the world or the engine ends first.
    auto world = std::make_unique<PhysicsWorld>();
    {
        testing_support::SceneHarness h{0.02};
        h.engine.AddSystem(world.get());
        auto* ground = h.Create("Ground");
        ground->AddComponent<BoxCollider2D>();
        auto* keep = h.Create("Kept");
        keep->AddComponent<CircleCollider2D>();
        keep->AddComponent<Rigidbody2D>();
        // Keeps the object, and with it its body, through the scene change below.
        DontDestroyOnLoad(keep);
        h.RunFrames(2);
        EXPECT_EQ(world->BodyCount(), 2);

        // "Ground" leaves with the old scene and "Fresh" arrives with the new one, so the count
        // stays at 2 although one of the bodies is another.
        h.engine.LoadScene("Next", [](Scene& s) { s.CreateGameObject("Fresh")->AddComponent<BoxCollider2D>(); });
        h.RunFrames(2);
        EXPECT_EQ(world->BodyCount(), 2);   // the kept body and the new scene's collider
        // The world outlives this harness, so the engine is made to let go of it first.
        h.engine.RemoveSystem(world.get());
    }   // the engine and its scene end first: the components leave the world
    EXPECT_EQ(world->BodyCount(), 0);

    // The world may also end first: the components forget it.
    testing_support::SceneHarness h{0.02};
    h.engine.AddSystem(world.get());
    auto* g = h.Create("Body");
    g->AddComponent<BoxCollider2D>();
    auto* rb = g->AddComponent<Rigidbody2D>();
    h.RunFrames(1);
    // Ends the world while the engine still lists it and a component still has its body. Both must
    // drop their pointers, or the next frame would use freed memory.
    world.reset();
    EXPECT_EQ(rb->Body(), nullptr);
    // Switching off and on runs the leaving and entering of the components again, this time with
    // no world to leave or enter.
    g->SetActive(false);
    g->SetActive(true);   // no world now: stays out, no crash
    h.RunFrames(1);
    EXPECT_EQ(rb->Body(), nullptr);
}

} // namespace
