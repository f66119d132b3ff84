/*
 * Copies Box2D fixtures into FluidShape records and later carries the impulses collected in those
 * records back to the bodies. Both Gather overloads end in one box query whose callback passes
 * fixtures to Add. Shapes and fixture pointers are kept in parallel lists, and Apply relies on
 * equal indices to find the body behind a shape. The order is Gather, solver step, Apply, and no
 * gathered fixture may be destroyed in between.
 */
#include "engine/liquid/Box2DFluidCoupling.h"

#include "engine/liquid/FluidSolver.h"

#include <box2d/box2d.h>
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

glm::vec2 G(const b2Vec2& v) { return {v.x, v.y}; }

glm::vec2 Mul(const b2Transform& xf, const b2Vec2& v) { return G(b2Mul(xf, v)); }

} // namespace

// Adapts Box2D's query callback to Add, which is private and reached through friendship. Returning
// true keeps the query running; false would end it at the first fixture.
class CouplingQuery : public b2QueryCallback {
public:
    explicit CouplingQuery(Box2DFluidCoupling& c) : c_(c) {}
    bool ReportFixture(b2Fixture* fixture) override {
        c_.Add(fixture);
        return true;
    }

private:
    Box2DFluidCoupling& c_;
};

void Box2DFluidCoupling::Gather(glm::vec2 lower, glm::vec2 upper) {
    solids_.clear();
    sensors_.clear();
    solidFixtures_.clear();
    sensorFixtures_.clear();
    // Written as a negated test so that NaN bounds are refused too, since comparisons with NaN are
    // false. The lists are already cleared, so the result is empty rather than stale.
    if (!(lower.x <= upper.x && lower.y <= upper.y)) return;
    b2AABB box;
    box.lowerBound.Set(lower.x, lower.y);
    box.upperBound.Set(upper.x, upper.y);
    CouplingQuery q(*this);
    world_->QueryAABB(&q, box);
}

void Box2DFluidCoupling::Gather(const FluidSolver& solver, float dt) {
    const int n = solver.LiveCount();
    if (n == 0) {
        Gather(glm::vec2(1.0f), glm::vec2(0.0f));  // empty box: nothing gathered
        return;
    }
    glm::vec2 lo = solver.LivePosition(0), hi = lo;
    for (int k = 1; k < n; ++k) {
        glm::vec2 p = solver.LivePosition(k);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Covers the particle's size, its longest possible travel in dt and a small margin. With the
    // default settings and dt = 0.02 that is 0.1 + 0.3 + 0.05 = 0.45 on each side.
    float grow = solver.Def().particleRadius + solver.Def().maxSpeed * dt + 0.05f;
    Gather(lo - glm::vec2(grow), hi + glm::vec2(grow));
}

void Box2DFluidCoupling::Add(b2Fixture* f) {
    if (filter_ && !filter_(*f)) return;
    b2Body* body = f->GetBody();
    const b2Transform& xf = body->GetTransform();
    const bool sensor = f->IsSensor();
    auto& list = sensor ? sensors_ : solids_;
    auto& fixtures = sensor ? sensorFixtures_ : solidFixtures_;
    auto push = [&](FluidShape s) {
        // Replaces the middle set by the FluidShape factory with the body's centre of mass, the
        // point Box2D's linear velocity refers to.
        s.bodyCenter = G(body->GetWorldCenter());
        s.linearVelocity = G(body->GetLinearVelocity());
        s.angularVelocity = body->GetAngularVelocity();
        s.dynamic = body->GetType() == b2_dynamicBody;
        // Taken before push_back, so it is the index the shape is about to get: the third one
        // stores 2.
        s.user = static_cast<int>(list.size());
        list.push_back(s);
        fixtures.push_back(f);
    };
    const b2Shape* shape = f->GetShape();
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        auto* c = static_cast<const b2CircleShape*>(shape);
        push(FluidShape::Circle(Mul(xf, c->m_p), c->m_radius));
        break;
    }
    case b2Shape::e_polygon: {
        auto* p = static_cast<const b2PolygonShape*>(shape);
        glm::vec2 v[b2_maxPolygonVertices];
        int count = std::min(p->m_count, static_cast<int32>(FluidShape::kMaxVertices));
        for (int i = 0; i < count; ++i) v[i] = Mul(xf, p->m_vertices[i]);
        push(FluidShape::Polygon(v, count, p->m_radius));
        break;
    }
    case b2Shape::e_edge: {
        auto* e = static_cast<const b2EdgeShape*>(shape);
        push(FluidShape::Segment(Mul(xf, e->m_vertex1), Mul(xf, e->m_vertex2), 0.0f));
        break;
    }
    case b2Shape::e_chain: {
        auto* ch = static_cast<const b2ChainShape*>(shape);
        // Each link becomes a segment of its own, so one chain's fixture pointer fills several
        // entries of the parallel list.
        for (int32 i = 0; i < ch->GetChildCount(); ++i) {
            b2EdgeShape e;
            ch->GetChildEdge(&e, i);
            push(FluidShape::Segment(Mul(xf, e.m_vertex1), Mul(xf, e.m_vertex2), 0.0f));
        }
        break;
    }
    default:
        break;
    }
}

// A body with several shapes receives their impulses one after another, and they add up. The
// records are not reset here, so a second call before the next Gather would apply them again.
void Box2DFluidCoupling::Apply() {
    for (size_t i = 0; i < solids_.size(); ++i) {
        const FluidShape& s = solids_[i];
        if (!s.dynamic) continue;
        // The calls below wake the body, so skipping zero impulses lets an untouched one stay
        // asleep.
        if (s.impulse == glm::vec2(0.0f) && s.angularImpulse == 0.0f) continue;
        if (!std::isfinite(s.impulse.x) || !std::isfinite(s.impulse.y) || !std::isfinite(s.angularImpulse))
            continue;
        b2Body* body = solidFixtures_[i]->GetBody();
        // Applied at the centre of mass, this part causes no spin; the rotation comes solely from
        // the angular impulse.
        body->ApplyLinearImpulseToCenter(b2Vec2(s.impulse.x, s.impulse.y), true);
        body->ApplyAngularImpulse(s.angularImpulse, true);
    }
}

} // namespace engine
