/*
 * Casts rays into a small fixed scene and compares the collider, distance, point and normal with
 * values worked out from its geometry. The fixture builds the scene and runs one step before a
 * test body starts, because new colliders answer rays only after a step or a SyncTransforms call.
 * Tests then use the static Physics2D calls, register extra hit sources on world, and read
 * warnings back from h.log. The last two tests have no physics fixture and run on a bare scene
 * harness. Layer names are static state, so a test that sets one calls ResetNames at its end.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"

#include <limits>

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// Ground on layer 0 (top at y = 0.5, x in -5..5), a box on layer 8 at x = 3 (top 2.5), a trigger
// above the ground at x = -3, an edge on layer 9 at y = 1 near x = 6 (beyond the ground), a circle
// at x = 9 (top 1.5), and a box on "Ignore Raycast" at x = -1 (top 3).
class RaycastTest : public PhysicsFixture {
protected:
    // Layers, the trigger flag and the edge points are set after their objects exist, so the step
    // comes last and the rays meet the finished scene. The circle keeps its default radius, and
    // its expected top of 1.5 over a centre at y = 1 relies on that being 0.5.
    RaycastTest() {
        ground = Box("Ground", {0, 0}, {10, 1}, false);
        Box("Layer8", {3, 2}, {1, 1}, false)->layer = 8;
        auto* trigger = Box("Trigger", {-3, 2}, {1, 1}, false);
        trigger->GetComponent<BoxCollider2D>()->isTrigger = true;
        auto* edge = h.Create("Edge");
        edge->layer = 9;
        edge->AddComponent<EdgeCollider2D>()->points = {{5.5f, 1}, {6.5f, 1}};
        auto* circle = h.Create("Circle");
        circle->transform().SetPosition({9, 1, 0});
        circle->AddComponent<CircleCollider2D>();
        Box("Ignored", {-1, 2.5f}, {1, 1}, false)->layer = 2;
        Steps(1);
    }
    GameObject* ground;
};

// One row of the table. The distance and normal mean something only when hit is set, and the
// normal is compared only for distances above zero.
struct RayCase {
    const char* name;
    glm::vec2 origin, direction;
    float length;
    int mask;
    const char* hit;   // nullptr: no hit
    float distance;
    glm::vec2 normal;
};

TEST_F(RaycastTest, FirstHitHonoursLayerMaskLengthAndTriggers) {
    const int all = Physics2D::kAllLayers;
    const float inf = Physics2D::kInfinity;
    // Distances follow from the scene: from y = 5 to the ground's top at 0.5 is 4.5, and to the
    // layer 8 box's top at 2.5 it is 2.5. The sideways ray starts at x = 0 and meets that box's
    // left face at 3 - 0.5 = 2.5. From below, the edge is 1 - (-5) = 6 away and its normal points
    // down, towards the ray's start.
    const RayCase cases[] = {
        {"straight down onto the ground", {0, 5}, {0, -1}, 100, all, "Ground", 4.5f, {0, 1}},
        {"endless ray", {0, 5}, {0, -1}, inf, all, "Ground", 4.5f, {0, 1}},
        {"direction need not be unit", {0, 5}, {0, -7}, 100, all, "Ground", 4.5f, {0, 1}},
        {"too short", {0, 5}, {0, -1}, 4.4f, all, nullptr, 0, {}},
        {"just long enough", {0, 5}, {0, -1}, 4.5f, all, "Ground", 4.5f, {0, 1}},
        {"nearer box on its layer", {3, 5}, {0, -1}, 100, all, "Layer8", 2.5f, {0, 1}},
        {"mask skips layer 8", {3, 5}, {0, -1}, 100, ~(1 << 8), "Ground", 4.5f, {0, 1}},
        {"mask of layer 9 only", {3, 5}, {0, -1}, 100, 1 << 9, nullptr, 0, {}},
        {"triggers are not hit", {-3, 5}, {0, -1}, 100, all, "Ground", 4.5f, {0, 1}},
        {"edge from above", {6, 5}, {0, -1}, 100, 1 << 9, "Edge", 4.0f, {0, 1}},
        {"edge from below", {6, -5}, {0, 1}, 100, all, "Edge", 6.0f, {0, -1}},
        {"circle", {9, 5}, {0, -1}, 100, all, "Circle", 3.5f, {0, 1}},
        {"sideways into the box", {0, 2}, {1, 0}, 100, all, "Layer8", 2.5f, {-1, 0}},
        {"default mask skips Ignore Raycast", {-1, 5}, {0, -1}, 100, Physics2D::kDefaultRaycastLayers, "Ground",
         4.5f, {0, 1}},
        {"all layers include Ignore Raycast", {-1, 5}, {0, -1}, 100, all, "Ignored", 2.0f, {0, 1}},
        {"starting inside a collider", {0, 0}, {0, -1}, 100, all, "Ground", 0.0f, {0, 1}},
        {"starting inside a masked-out collider", {3, 2}, {0, -1}, 100, 1, "Ground", 1.5f, {0, 1}},
        {"nothing there", {0, 5}, {0, 1}, 100, all, nullptr, 0, {}},
        {"zero length", {0, 5}, {0, -1}, 0, all, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.length, c.mask);
        if (!c.hit) {
            // The message is evaluated only when the expectation fails, so hit.collider is not
            // read for an empty hit.
            EXPECT_FALSE(hit) << c.name << " hit " << hit.collider->gameObject().name;
            continue;
        }
        // A missing hit ends the whole test here, since the checks below go through the collider.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.collider->gameObject().name, c.hit) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        // Distance is measured in world units, not in multiples of the given direction. With {0,
        // -7} the hit is still 4.5 away, so the point is 5 - 1 * 4.5 = 0.5 once the direction is
        // normalised.
        glm::vec2 dir = glm::normalize(c.direction);
        EXPECT_NEAR(hit.point.x, c.origin.x + dir.x * c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit.point.y, c.origin.y + dir.y * c.distance, 1e-3f) << c.name;
        // A ray that starts inside a collider hits at distance 0 without crossing a surface, so
        // its normal is left unchecked.
        if (c.distance > 0) {
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f) << c.name;
            EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f) << c.name;
        }
    }
    // Zero and infinite lengths are valid input: they may miss or hit, but must not log a warning.
    EXPECT_EQ(h.log.Count("Physics2D.Raycast", LogLevel::Warning), 0) << h.log.Text();
}

TEST_F(RaycastTest, RaysSeeTheSceneAsOfTheLastStepOrSync) {
    ground->SetActive(false);   // leaves at once
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 100, 1));
    ground->SetActive(true);
    // Reactivation, unlike deactivation, is not seen by rays until the next sync.
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 100, 1));
    Physics2D::SyncTransforms();
    EXPECT_TRUE(Physics2D::Raycast({0, 5}, {0, -1}, 100, 1));
    // Moving the ground up by 1 puts its top at 1.5, so the distance after the sync is 5 - 1.5 =
    // 3.5.
    ground->transform().SetPosition({0, 1, 0});
    Physics2D::SyncTransforms();
    EXPECT_NEAR(Physics2D::Raycast({0, 5}, {0, -1}, 100, 1).distance, 3.5f, 1e-3f);
}

TEST_F(RaycastTest, ProvidersTakePartAndTheNearestHitWins) {
    LayerMask::SetLayerName(12, "Liquid");
    auto* drop = h.Create("Drop");
    drop->layer = LayerMask::NameToLayer("Liquid");
    auto* dropCollider = drop->AddComponent<CircleCollider2D>();
    dropCollider->externallySimulated = true;
    float providerDistance = 1.0f;
    int calls = 0;
    // The provider captures locals by reference, so it has to be removed before this test body
    // ends. It applies the layer mask and the length itself, and an empty hit means it has nothing
    // to offer.
    int id = world.AddRaycastProvider([&](const RaycastQuery2D& q) {
        ++calls;
        EXPECT_NEAR(glm::length(q.direction), 1.0f, 1e-6f);
        RaycastHit2D hit;
        if (!LayerMask(q.layerMask).Contains(drop->layer) || providerDistance > q.length) return hit;
        hit.collider = dropCollider;
        hit.distance = providerDistance;
        hit.point = q.origin + q.direction * providerDistance;
        return hit;
    });
    Steps(1);
    EXPECT_FALSE(dropCollider->InWorld());   // externally simulated: no fixture

    int liquid = LayerMask::GetMask({"Liquid"});
    // The direction has length 2, yet the provider expects a unit vector, so the query must be
    // normalised before it is handed over.
    RaycastHit2D hit = Physics2D::Raycast({0, 5}, {0, -2}, 100, Physics2D::kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, dropCollider);
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-5f);
    // The provider leaves fraction unset, so Raycast has to fill it in: distance 1 over length 100
    // gives 0.01.
    EXPECT_NEAR(hit.fraction, 0.01f, 1e-5f);

    providerDistance = 6;   // beyond the ground
    // The ground at 4.5 now beats the provider's 6. Masking the ground out brings the drop back,
    // and a length of 5 stops short of it.
    EXPECT_EQ(Physics2D::Raycast({0, 5}, {0, -1}, 100, Physics2D::kAllLayers).collider->gameObject().name, "Ground");
    EXPECT_EQ(Physics2D::Raycast({0, 5}, {0, -1}, 100, liquid).collider, dropCollider);
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 5, liquid));

    // The lambda does not look at isTrigger and still offers its hit, so the filtering has to
    // happen in Raycast.
    dropCollider->isTrigger = true;   // a provider's trigger is not hit either
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 100, liquid));

    world.RemoveRaycastProvider(id);
    int before = calls;
    Physics2D::Raycast({0, 5}, {0, -1}, 100, liquid);
    EXPECT_EQ(calls, before);
    LayerMask::ResetNames();
}

TEST_F(RaycastTest, BadRaysGiveNoHitAndAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics2D::Raycast({nan, 5}, {0, -1}, 100, ~0));
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, 0}, 100, ~0));
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, -1, ~0));
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, nan, ~0));
    // One warning for each bad ray: NaN origin, zero direction, negative length and NaN length.
    // They are counted before the throwing provider below can log anything.
    EXPECT_EQ(h.log.Count("Physics2D.Raycast", LogLevel::Warning), 4);

    // The return type is spelled out because a body that only throws would be deduced as void.
    int id = world.AddRaycastProvider([](const RaycastQuery2D&) -> RaycastHit2D { throw std::runtime_error("boom"); });
    EXPECT_TRUE(Physics2D::Raycast({0, 5}, {0, -1}, 100, ~0));   // the fixtures still answer
    EXPECT_TRUE(h.log.Contains("a ray-cast provider failed: boom"));
    world.RemoveRaycastProvider(id);
}

TEST(RaycastWithoutWorld, AnswersNothingWithAWarning) {
    testing_support::SceneHarness h;
    // Without a world a ray gives an empty hit, and gravity still reports a usable default.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, -1}, 10, ~0));
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(0, -9.81f));
    EXPECT_TRUE(h.log.Contains("no physics world is running"));
}

TEST(LayerMaskTest, NamesAndMasks) {
    testing_support::SceneHarness h;
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(20, "Cup"));
    EXPECT_EQ(LayerMask::LayerToName(20), "Cup");
    // An unknown name adds no bit, so the mask holds just layers 0 and 20.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Cup", "Nope"}), 1 | (1 << 20));
    EXPECT_TRUE(h.log.Contains("no layer is named \"Nope\""));
    EXPECT_FALSE(LayerMask::SetLayerName(21, "Cup"));    // names are unique
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));    // out of range
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    // Layer 31 is the sign bit of an int mask and must still count as a layer. Layer 32 is out of
    // range and stays excluded even when every bit is set.
    EXPECT_TRUE(LayerMask(1 << 31).Contains(31));
    EXPECT_FALSE(LayerMask(~0).Contains(32));
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Cup"), -1);
}

} // namespace
