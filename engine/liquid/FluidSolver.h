#pragma once
// Our particle fluid: position-based density relaxation (Macklin and Mueller 2013) with the
// viscosity of Clavet et al. (2005), on a spatial hash, colliding with convex shapes handed in
// each step.
#include "engine/liquid/FluidDef.h"
#include "engine/liquid/FluidShape.h"

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Simulates up to Def().capacity particles. Every buffer is sized when the solver is made, so
/// Step allocates nothing. Particles are named by ids (0..capacity-1) that stay fixed for a
/// particle's life; internally they are kept packed and re-sorted by cell each step, so iterate
/// live particles with LiveCount()/LiveId()/LivePosition() rather than by id.
///
/// Input is checked at the door: a position, velocity or gravity that is not finite is refused
/// with a warning and never enters the simulation. A particle that the step itself leaves
/// non-finite (it cannot happen with sane settings) is removed with an error line.
///
/// Shapes are collided with swept tests (the disk's path from its start to its end position in
/// the step), so walls thinner than a particle hold even at the speed limit.
class FluidSolver {
public:
    explicit FluidSolver(const FluidDef& def = {});

    const FluidDef& Def() const { return def_; }
    int Capacity() const { return def_.capacity; }
    int LiveCount() const { return static_cast<int>(live_); }
    bool Full() const { return live_ == static_cast<size_t>(def_.capacity); }

    /// Adds a particle; returns its id, or -1 when the solver is full or the input is not finite.
    int Add(glm::vec2 position, glm::vec2 velocity = glm::vec2(0.0f));
    /// Removes a live particle; its id may be handed out again by Add. Unknown ids are ignored.
    void Remove(int id);
    void Clear();
    bool Alive(int id) const;

    glm::vec2 Position(int id) const;
    glm::vec2 Velocity(int id) const;
    /// False (with a warning) for a dead id or a value that is not finite.
    bool SetPosition(int id, glm::vec2 p);
    bool SetVelocity(int id, glm::vec2 v);

    glm::vec2 Gravity() const { return def_.gravity; }
    bool SetGravity(glm::vec2 g);

    /// Advances by dt seconds (ignored unless 0 < dt <= 1). Shapes collect the impulses of the
    /// particles that touched them.
    void Step(float dt, std::span<FluidShape> shapes = {});

    // Packed view of the live particles, in the order of the last step.
    int LiveId(int k) const { return ids_[k]; }
    glm::vec2 LivePosition(int k) const { return {x_[k], y_[k]}; }
    glm::vec2 LiveVelocity(int k) const { return {vx_[k], vy_[k]}; }

    /// Mass of one particle (density × restSpacing²).
    float ParticleMass() const { return mass_; }
    /// The density a particle has inside a square packing at restSpacing.
    float RestDensity() const { return restDensity_; }
    /// Neighbour pairs found in the last step.
    size_t PairCount() const { return pairs_; }

private:
    void BuildGrid();
    void FindNeighbours();
    void Relax();
    void ApplyViscosity(float dt);
    /// `moved`: the furthest any particle went this step from where it was binned.
    void Collide(float moved, std::span<FluidShape> shapes);
    void SoftenApproach(float moved, std::span<FluidShape> shapes);
    void Respond(size_t k, FluidShape& s, glm::vec2 c, glm::vec2 n, glm::vec2 p1);
    void DropNonFinite();
    void RemoveAt(size_t k);
    template <class F> void ForCellsIn(glm::vec2 lower, glm::vec2 upper, F&& f) const;

    FluidDef def_;
    float mass_ = 0.0f;
    float restDensity_ = 0.0f;
    float invH_ = 1.0f;

    // Packed particle state (index k < live_).
    size_t live_ = 0;
    std::vector<float> x_, y_, vx_, vy_, ox_, oy_;
    std::vector<int32_t> ids_;
    std::vector<int32_t> cx_, cy_;
    std::vector<float> lambda_, keep_;
    // Four floats a particle: the relaxation's sums (density, gradient x and y, squared gradients),
    // the corrections or the viscosity's velocity sums, and the velocities for the viscosity.
    std::vector<float> acc_, move_, vel4_;
    // Id bookkeeping.
    std::vector<int32_t> slotOf_;   // id -> packed index, -1 when dead
    std::vector<int32_t> freeIds_;

    // Grid of cells of size interactionRadius, wrapped onto a table of gridW_ columns by gridH_
    // rows (powers of two, sized each step to the cells in use, at most kGridW by maxGridH_) so
    // that the three cells of a row next to each other are one range of the sorted particles.
    // Far-apart cells that share a slot are told apart by their coordinates.
    uint32_t maxGridH_ = 0, gridW_ = 1, gridH_ = 1;
    glm::ivec2 cellLo_{0}, cellHi_{-1};  // the cells the particles were binned in this step
    std::vector<uint32_t> cellOf_;
    std::vector<uint32_t> start_;   // table slot -> first packed index; size slots + 1
    std::vector<uint32_t> order_;
    std::vector<float> tmpF_;
    std::vector<int32_t> tmpI_;

    // Neighbour pairs, each listed once under one of its particles: first_[k]..first_[k + 1] index
    // nbr_ (the other particle), with the kernel gradient and weight of the last relaxation pass.
    size_t pairs_ = 0;
    size_t maxEntries_ = 0;
    bool warnedPairs_ = false;
    std::vector<uint32_t> first_, nbr_, own_;  // own_: the particle a pair is listed under
    std::vector<float> pair_;  // four floats a pair: w², gradient x and y, |gradient|²
    std::vector<float> w_;

    // Where particles first met a shape this step: particle, shape, and the hit (path fraction,
    // centre at contact, outward normal).
    struct Contact {
        uint32_t k, shape;
        float t;
        glm::vec2 c, n;
    };
    std::vector<Contact> contacts_;
};

} // namespace engine
