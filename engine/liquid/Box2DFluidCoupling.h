#pragma once
// Couples a FluidSolver with a Box2D world both ways: fixtures become the fluid's solid shapes,
// and the particles' pushes become impulses on the dynamic bodies.
#include "engine/liquid/FluidShape.h"

#include <glm/vec2.hpp>

#include <functional>
#include <span>
#include <vector>

class b2World;
class b2Fixture;

namespace engine {

class FluidSolver;

/// Gathers, once per step, every fixture that overlaps the region the particles can reach and
/// turns it into a FluidShape (circles, polygons, edges and chain links; polygons keep Box2D's
/// skin). Sensors are gathered apart for trigger tests and never collide. After the solver's
/// step, Apply hands each dynamic body the impulses its shapes collected. The world is owned by
/// the caller and must outlive this object; fixture pointers are valid for the current step only.
/// Buffers grow to the largest fixture count seen and are reused, so a step allocates nothing
/// once warmed up.
class Box2DFluidCoupling {
public:
    /// Decides whether a fixture takes part (for example by layer); all do when empty.
    using Filter = std::function<bool(const b2Fixture&)>;

    explicit Box2DFluidCoupling(b2World& world) : world_(&world) {}

    void SetFilter(Filter f) { filter_ = std::move(f); }

    /// Collects the fixtures overlapping the box [lower, upper] (world units).
    void Gather(glm::vec2 lower, glm::vec2 upper);
    /// Collects around the solver's live particles, grown by how far they can move in dt.
    void Gather(const FluidSolver& solver, float dt);
    /// Applies the impulses the solid shapes collected in the last step to their bodies.
    void Apply();

    std::span<FluidShape> Solids() { return solids_; }
    std::span<const FluidShape> Sensors() const { return sensors_; }
    /// The fixture behind solids()[i] / sensors()[i].
    b2Fixture* SolidFixture(size_t i) const { return solidFixtures_[i]; }
    b2Fixture* SensorFixture(size_t i) const { return sensorFixtures_[i]; }

private:
    friend class CouplingQuery;
    void Add(b2Fixture* f);

    b2World* world_;
    Filter filter_;
    std::vector<FluidShape> solids_, sensors_;
    std::vector<b2Fixture*> solidFixtures_, sensorFixtures_;
};

} // namespace engine
