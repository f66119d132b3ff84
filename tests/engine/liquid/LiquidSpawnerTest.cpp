/*
 * Pours liquid particles into a cup of edge colliders and checks them from four sides: the fluid's
 * own count, the tagged scene objects, ray casts and trigger callbacks. A test sets up the
 * spawner, advances the scene in 0.02 s frames and compares the count in the fluid with the count
 * of tagged objects. Those two usually agree, but differ while activated particles wait for room.
 * The shared fixture registers the physics and liquid systems, and a variant with a small capacity
 * covers recycling. Expected counts follow from amount, rate and number of steps, so changing the
 * frame time changes them.
 */
#include "engine/core/Log.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using engine::GameObject;
using engine::LiquidParticle;
using engine::LiquidSpawner;

// A layer index, not a mask: it is compared with GameObject::layer as it is and shifted for ray
// casts, where 1 << 4 gives 16.
constexpr int kWater = 4;

// Sets only the capacity; the other settings keep the defaults of LiquidWorldDef.
engine::LiquidWorldDef SmallLiquid(int cap) {
    engine::LiquidWorldDef d;
    d.fluid.capacity = cap;
    return d;
}

// A scene with physics and liquid, one physics step per frame, a cup of edges and a spawner
// above it.
class LiquidScene : public ::testing::Test {
protected:
    explicit LiquidScene(int cap = 3000) : liquid(SmallLiquid(cap)) {
        h.engine.AddSystem(&physics);
        h.engine.AddSystem(&liquid);
        GameObject* cup = h.Create("Cup");
        // Three separate colliders on one object: a floor from x = -3 to 3 at y = 0, and two walls
        // that lean outwards to x = -3.5 and 3.5 at y = 10.
        for (auto pts : {std::vector<glm::vec2>{{-3, 0}, {3, 0}}, std::vector<glm::vec2>{{-3, 0}, {-3.5f, 10}},
                         std::vector<glm::vec2>{{3, 0}, {3.5f, 10}}})
            cup->AddComponent<engine::EdgeCollider2D>()->points = pts;
        GameObject* s = h.Create("Spawner");
        s->transform().SetPosition({0, 4, 0});
        spawner = s->AddComponent<LiquidSpawner>();
    }
    // Members are destroyed in reverse order, so liquid and physics go before the harness.
    // Removing them here keeps the engine from holding pointers to destroyed systems.
    ~LiquidScene() override {
        h.engine.RemoveSystem(&liquid);
        h.engine.RemoveSystem(&physics);
    }
    // Counts scene objects, not particles in the fluid. A particle waiting for room is counted
    // here but not by ActiveCount().
    int Tagged() { return static_cast<int>(h.scene().FindGameObjectsWithTag("Metaball_liquid").size()); }
    void Steps(int n) { h.RunFrames(n); }

    testing_support::SceneHarness h{0.02};
    engine::PhysicsWorld physics;
    engine::LiquidWorld liquid;
    LiquidSpawner* spawner = nullptr;
};

TEST_F(LiquidScene, PoursAtTheConfiguredAmountAndRateUntilStopped) {
    spawner->amount = 3;
    spawner->rate = 25.0f;  // one emission every other step
    EXPECT_FALSE(spawner->IsSpawning());
    spawner->StartSpawning();
    EXPECT_TRUE(spawner->IsSpawning());
    // At 25 per second the interval is 0.04 s, two steps, so emissions fall on steps 1, 3 and so
    // on to 19: 10 emissions of 3 make 30.
    Steps(20);  // 0.4 s: 10 emissions (the first at once)
    EXPECT_EQ(liquid.ActiveCount(), 30);
    EXPECT_EQ(Tagged(), 30);
    spawner->StopSpawning();
    EXPECT_FALSE(spawner->IsSpawning());
    Steps(20);
    EXPECT_EQ(liquid.ActiveCount(), 30) << "stopping keeps what was poured";
    for (GameObject* g : h.scene().FindGameObjectsWithTag("Metaball_liquid")) {
        EXPECT_EQ(g->layer, kWater);
        glm::vec3 p = g->transform().Position();
        EXPECT_LT(p.y, 4.0f) << "particles fall from the spawner";
        EXPECT_GT(p.y, 0.0f) << "and stay in the cup";
    }
}

TEST_F(LiquidScene, ColoursApplyToParticlesEmittedFromThenOn) {
    const glm::vec4 red{1, 0, 0, 1}, white{1, 1, 1, 1};
    spawner->SetFillColor(red);
    spawner->SetStrokeColor({1, 0, 0, 0.85f});
    spawner->StartSpawning();
    Steps(4);
    // Taken before the colour changes, so it fixes how many particles must still be red at the
    // end; recolouring old ones would lower seenRed.
    const int reds = liquid.ActiveCount();
    spawner->SetFillColor(white);
    spawner->SetStrokeColor({1, 1, 1, 0.85f});
    Steps(4);
    int seenRed = 0, seenWhite = 0;
    for (LiquidParticle* p : spawner->Particles()) {
        if (p->Color() == red) {
            ++seenRed;
            EXPECT_EQ(p->StrokeColor(), glm::vec4(1, 0, 0, 0.85f));
        } else if (p->Color() == white) {
            ++seenWhite;
            EXPECT_EQ(p->StrokeColor(), glm::vec4(1, 1, 1, 0.85f));
        }
    }
    EXPECT_EQ(seenRed, reds);
    EXPECT_EQ(seenWhite, liquid.ActiveCount() - reds);
    EXPECT_GT(seenWhite, 0);
}

TEST_F(LiquidScene, RestoreStopsAndTakesEveryParticleOutButKeepsThemForReuse) {
    spawner->StartSpawning();
    Steps(10);
    const int poured = liquid.ActiveCount();
    ASSERT_GT(poured, 0);
    // Counted while the poured objects exist, so equality after the second pour means that no new
    // objects were needed.
    const size_t objects = h.scene().ObjectCount();
    spawner->Restore();
    EXPECT_FALSE(spawner->IsSpawning());
    EXPECT_EQ(liquid.ActiveCount(), 0);
    EXPECT_EQ(Tagged(), 0);
    EXPECT_FALSE(engine::Physics2D::Raycast({0, 8}, {0, -1}, 100, 1 << kWater)) << "gone from ray casts";
    // Idle steps between the pours: an emission still running after Restore() would push the
    // second count above poured, since both pours last 10 steps.
    Steps(5);
    spawner->StartSpawning();
    Steps(10);
    EXPECT_EQ(liquid.ActiveCount(), poured);
    EXPECT_EQ(h.scene().ObjectCount(), objects) << "the same particle objects are poured again";
}

TEST_F(LiquidScene, ActiveFlagTakesOneParticleOutAndBringsItBackWhereItStands) {
    spawner->StartSpawning();
    Steps(6);
    spawner->StopSpawning();
    Steps(30);
    auto tagged = h.scene().FindGameObjectsWithTag("Metaball_liquid");
    // Two are needed: one to switch off and recolour, the other to show that its colour is
    // untouched.
    ASSERT_GE(tagged.size(), 2u);
    GameObject* g = tagged[0];
    auto* p = g->GetComponent<LiquidParticle>();
    const int before = liquid.ActiveCount();

    g->SetActive(false);
    EXPECT_EQ(liquid.ActiveCount(), before - 1);
    EXPECT_FALSE(p->Simulated());
    EXPECT_EQ(Tagged(), before - 1);
    Steps(3);
    EXPECT_EQ(liquid.ActiveCount(), before - 1) << "the spawner does not bring it back";

    // The move happens while the particle is out of the fluid, so activation has to take its place
    // from the transform. Resuming from the old simulated position would fail the checks below.
    g->transform().SetPosition({-1.0f, 0.5f, 0});  // as SpawnSavedWater moves saved drops
    g->SetActive(true);
    EXPECT_TRUE(p->Simulated());
    EXPECT_EQ(liquid.ActiveCount(), before);
    // A single step, so that the particle has hardly begun to move and a tolerance of 0.1 still
    // tells the new place from the old.
    Steps(1);
    glm::vec3 now = g->transform().Position();
    EXPECT_NEAR(now.x, -1.0f, 0.1f);
    EXPECT_NEAR(now.y, 0.5f, 0.1f);

    p->SetColor({0, 1, 0, 1});  // one particle recoloured
    EXPECT_EQ(p->Color(), glm::vec4(0, 1, 0, 1));
    EXPECT_NE(tagged[1]->GetComponent<LiquidParticle>()->Color(), glm::vec4(0, 1, 0, 1));
}

TEST_F(LiquidScene, RayCastsHitParticlesOnlyOnTheLiquidLayer) {
    spawner->amount = 8;
    // A wide pour spreads the liquid over the floor, so that the ray down x = 0 meets some of it
    // after settling.
    spawner->width = 2.0f;
    spawner->StartSpawning();
    Steps(25);
    spawner->StopSpawning();
    Steps(60);
    auto hit = engine::Physics2D::Raycast({0, 9}, {0, -1}, 1000, 1 << kWater);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject().tag, "Metaball_liquid");
    EXPECT_GT(hit.point.y, 0.1f);
    // The ray runs straight down from y = 9, so its length is the difference in height: a hit at y
    // = 0.5 has distance 8.5.
    EXPECT_NEAR(hit.distance, 9.0f - hit.point.y, 1e-3f);
    // The same ray with only layer 0 in the mask passes through the liquid and reaches the cup's
    // floor.
    auto floor = engine::Physics2D::Raycast({0, 9}, {0, -1}, 1000, 1 << 0);
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor.collider->gameObject().name, "Cup");
    EXPECT_NEAR(floor.point.y, 0.0f, 1e-3f);
    EXPECT_LT(hit.distance, floor.distance);
}

struct Drinker : engine::Component {
    ENGINE_COMPONENT(Drinker)
    std::vector<engine::Collider2D*> entered;
    // Records the collider before switching its object off, so the list keeps one entry per
    // callback and a repeated report shows up as a duplicate.
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        entered.push_back(other);
        other->gameObject().SetActive(false);  // consumed, as the drinking area does
    }
};

TEST_F(LiquidScene, ParticlesEnteringATriggerAreReportedOnceEach) {
    GameObject* mouth = h.Create("Mouth");
    mouth->transform().SetPosition({0, 1, 0});
    auto* box = mouth->AddComponent<engine::BoxCollider2D>();
    // Centred at (0, 1), the box covers x from -3 to 3 and y from 0 to 2, the whole cup floor.
    // Drops start at y = 4, above it, so they enter by falling.
    box->size = {6, 2};
    box->isTrigger = true;
    auto* drinker = mouth->AddComponent<Drinker>();
    spawner->StartSpawning();
    Steps(10);
    spawner->StopSpawning();
    Steps(60);
    ASSERT_GT(drinker->entered.size(), 0u);
    // A set drops duplicates, so it is smaller than the list if a collider was reported twice.
    std::set<engine::Collider2D*> unique(drinker->entered.begin(), drinker->entered.end());
    for (engine::Collider2D* c : unique) {
        EXPECT_EQ(c->gameObject().tag, "Metaball_liquid");
        EXPECT_FALSE(c->gameObject().ActiveSelf());
    }
    EXPECT_EQ(liquid.ActiveCount(), 0) << "everything poured ran into the trigger and was drunk";
    EXPECT_EQ(unique.size(), drinker->entered.size()) << "each entry reported once";
}

TEST_F(LiquidScene, ParticlesPutBackOnOneSpotPourOutOfItInsteadOfBursting) {
    // As the refill after a shake does: every particle moved into one small square and
    // activated in the same frame, far tighter than they rest.
    spawner->StartSpawning();
    Steps(60);
    spawner->StopSpawning();
    Steps(100);
    const auto parts = spawner->Particles();
    const int poured = liquid.ActiveCount();
    ASSERT_GT(poured, 100);
    // All are taken out before the first is put back, so the refill starts with an empty fluid and
    // room depends only on the refilled particles.
    for (LiquidParticle* p : parts) p->gameObject().SetActive(false);
    int k = 0;
    for (LiquidParticle* p : parts) {
        // A 7 x 7 grid with 0.1 between neighbours, from (-0.3, 6.0) to (0.3, 6.6). For k = 10 the
        // column is 3 and the row 1, giving (0, 6.1). From k = 49 the grid repeats, so with over
        // 100 particles several share exactly the same point.
        p->transform().SetPosition({-0.3f + 0.6f * float(k % 7) / 6.0f, 6.0f + 0.6f * float(k / 7 % 7) / 6.0f, 0.0f});
        ++k;
    }
    for (LiquidParticle* p : parts) p->gameObject().SetActive(true);
    // Only those with room are in the fluid at once; the rest wait, still active and tagged.
    EXPECT_LT(liquid.ActiveCount(), 30);
    EXPECT_EQ(Tagged(), poured);
    float highest = -1e9f;
    for (int step = 0; step < 200; ++step) {
        Steps(1);
        // Sampled after each step because a burst is brief: particles thrown up would have fallen
        // back by the end. The grid's top is 6.6, so the limit of 6.7 leaves 0.1 for jostling.
        for (int i = 0; i < liquid.ActiveCount(); ++i) highest = std::max(highest, liquid.Solver().LivePosition(i).y);
    }
    EXPECT_EQ(liquid.ActiveCount(), poured) << "every particle has poured out";
    EXPECT_LT(highest, 6.7f) << "the heap burst upwards";
    for (GameObject* g : h.scene().FindGameObjectsWithTag("Metaball_liquid"))
        EXPECT_LT(g->transform().Position().y, 5.0f) << "a particle stayed behind";
    // A spawner's own particles never wait, however close its nozzle puts them.
    spawner->width = 0.05f;
    spawner->StartSpawning();
    Steps(1);
    // The first emission comes at once, so one step must add the full amount, even from a nozzle
    // 0.05 wide.
    EXPECT_EQ(liquid.ActiveCount(), poured + spawner->amount);
}

TEST_F(LiquidScene, LighterColoursRiseAboveHeavierOnesWithoutMovingTheLiquid) {
    const glm::vec4 light{1, 0, 0, 1}, heavy{0, 0, 1, 1};
    // The light colour first, so it starts at the bottom.
    spawner->SetFillColor(light);
    spawner->lightness = 1.0f;
    spawner->StartSpawning();
    Steps(40);
    // Colour and lightness change together between two steps while the pour goes on, so the first
    // 40 steps give the light liquid and the next 40 the heavy one.
    spawner->SetFillColor(heavy);
    spawner->lightness = 0.0f;
    Steps(40);
    spawner->StopSpawning();
    Steps(150);
    // Returns the mean height of the simulated particles that now have colour c, and writes their
    // mean lightness to the second argument. With no match both are 0; the max() avoids dividing
    // by zero.
    auto meanY = [&](const glm::vec4& c, float& lightness) {
        float y = 0.0f;
        int n = 0;
        lightness = 0.0f;
        for (LiquidParticle* p : spawner->Particles())
            if (p->Simulated() && p->Color() == c) {
                y += p->transform().Position().y;
                lightness += p->Lightness();
                ++n;
            }
        lightness /= float(std::max(n, 1));
        return n ? y / float(n) : 0.0f;
    };
    float lightL = 0.0f, heavyL = 0.0f;
    const float lightY = meanY(light, lightL), heavyY = meanY(heavy, heavyL);
    EXPECT_GT(lightY, heavyY + 0.5f) << "the lighter colour stayed under the heavier one";
    // Exact comparison works because a sum of ones divided by their number is exactly 1. A single
    // particle that had the light colour but another lightness would shift the mean.
    EXPECT_EQ(lightL, 1.0f) << "colour and lightness travel together";
    EXPECT_EQ(heavyL, 0.0f);
}

class CappedLiquid : public LiquidScene {
protected:
    // The capacity reaches the liquid through the base constructor, because the world is built
    // from it there.
    CappedLiquid() : LiquidScene(40) {}
};

TEST_F(CappedLiquid, TheCapRecyclesTheOldestParticles) {
    spawner->amount = 5;
    spawner->rate = 50.0f;  // 5 per step
    spawner->StartSpawning();
    // 8 steps of 5 fill the capacity of 40 exactly, with nothing recycled yet.
    Steps(8);
    auto first = h.scene().FindGameObjectsWithTag("Metaball_liquid");
    ASSERT_EQ(first.size(), 40u);
    std::vector<long long> serials;
    for (auto* g : first) serials.push_back(g->GetComponent<LiquidParticle>()->SpawnSerial());
    const long long newestBefore = *std::max_element(serials.begin(), serials.end());
    Steps(2);  // 10 more
    EXPECT_EQ(liquid.ActiveCount(), 40);
    EXPECT_EQ(Tagged(), 40);
    long long oldest = std::numeric_limits<long long>::max();
    for (auto* g : h.scene().FindGameObjectsWithTag("Metaball_liquid"))
        oldest = std::min(oldest, g->GetComponent<LiquidParticle>()->SpawnSerial());
    // If the first 40 have serials 1 to 40, ten more reuse 1 to 10 and the oldest left is 40 - 40
    // + 1 + 10 = 11.
    EXPECT_EQ(oldest, newestBefore - 40 + 1 + 10) << "the ten oldest were reused";
    // 40 particles, the cup and the spawner make 42, with two to spare. Ten new objects instead of
    // reused ones would exceed the limit.
    EXPECT_LE(h.scene().ObjectCount(), 40u + 2u + 2u);
}

TEST_F(LiquidScene, BadSettingsAreClampedWithAWarningAndBadPositionsStayOut) {
    spawner->amount = 0;
    spawner->rate = -3.0f;
    // NaN makes every ordered comparison false, so it covers a case that the zero and the negative
    // value do not.
    spawner->width = std::numeric_limits<float>::quiet_NaN();
    spawner->StartSpawning();
    EXPECT_EQ(spawner->amount, 1);
    EXPECT_GT(spawner->rate, 0.0f);
    // One warning for each of the three bad fields, given when spawning starts.
    EXPECT_EQ(h.log.Count("LiquidSpawner", engine::LogLevel::Warning), 3) << h.log.Text();
    Steps(3);
    EXPECT_GT(liquid.ActiveCount(), 0);
    spawner->StopSpawning();

    GameObject* g = h.scene().FindGameObjectsWithTag("Metaball_liquid")[0];
    g->SetActive(false);
    // Counted after the particle is switched off, so an unchanged count means it was refused on
    // activation. The steps further down show that it is not let in later either.
    const int active = liquid.ActiveCount();
    g->transform().SetPosition({std::numeric_limits<float>::infinity(), 0, 0});
    g->SetActive(true);
    EXPECT_FALSE(g->GetComponent<LiquidParticle>()->Simulated());
    EXPECT_EQ(liquid.ActiveCount(), active);
    EXPECT_TRUE(h.log.Contains("not finite"));
    Steps(2);  // the step survives it
    EXPECT_EQ(liquid.ActiveCount(), active);
}

} // namespace
