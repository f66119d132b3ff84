#pragma once
// A pouring nozzle: emits liquid particles at its transform while spawning.
#include "engine/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace engine {

class LiquidParticle;
class LiquidWorld;

/// Emits `amount` particles `rate` times per second from its world position (spread across
/// `width`, leaving at `speed` along `direction`) from StartSpawning until StopSpawning; the
/// particles take the fill and stroke colours set at the moment they leave. Emission happens in
/// the physics step. Needs the current Engine's LiquidWorld (without one it logs an error once and
/// emits nothing).
///
/// What the game relies on:
///  - IsSpawning() is true from StartSpawning() to StopSpawning() (or Restore());
///  - StopSpawning() stops at once; emitted particles stay;
///  - Restore() stops and takes every particle this spawner emitted out of view and physics by
///    deactivating its object (free for reuse);
///  - every active particle is a scene object tagged "Metaball_liquid"; its active flag is the
///    particle's (see LiquidParticle), and LiquidParticle::SetColor recolours one particle.
/// Zero, negative or non-finite settings are clamped with a warning when spawning starts.
class LiquidSpawner : public Component {
    ENGINE_COMPONENT(LiquidSpawner)
public:
    /// Particles per emission.
    int amount = 4;
    /// Emissions per second.
    float rate = 25.0f;
    /// Width of the nozzle across the pouring direction, world units.
    float width = 0.3f;
    /// Launch speed along `direction`, world units per second; raised to at least rate × the
    /// liquid's rest spacing, so that one emission leaves the next a rest spacing behind.
    float speed = 1.5f;
    /// Pouring direction in world space (normalised when used).
    glm::vec2 direction{0.0f, -1.0f};
    /// Lightness of what it pours from then on (0..1, LiquidParticle::Lightness): in the liquid
    /// the colours of lighter particles rise above those of heavier ones, so poured layers settle
    /// in order of lightness whatever order they were poured in.
    float lightness = 0.0f;

    LiquidSpawner() = default;
    LiquidSpawner(const LiquidSpawner& other);

    void StartSpawning();
    void StopSpawning();
    bool IsSpawning() const { return spawning_; }

    glm::vec4 FillColor() const { return fill_; }
    void SetFillColor(const glm::vec4& c);
    glm::vec4 StrokeColor() const { return stroke_; }
    void SetStrokeColor(const glm::vec4& c);

    /// Stops spawning and deactivates every particle this spawner emitted.
    void Restore();

    /// The particle objects this spawner emitted that are still its own (active or not).
    std::vector<LiquidParticle*> Particles() const;
    /// Number of its particles that are active.
    int ActiveCount() const;

    void FixedUpdate() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return kFixedUpdate; }

private:
    /// One emission of `count` particles, `ahead` seconds of travel out of the nozzle.
    void Emit(LiquidWorld& world, int count, float ahead);
    void Sanitize();

    bool spawning_ = false;
    bool warnedNoWorld_ = false;
    float pending_ = 0.0f;   // emissions owed
    unsigned seq_ = 0;       // spreads particles across the nozzle
    glm::vec4 fill_{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 stroke_{0.2f, 0.5f, 1.0f, 0.85f};
};

} // namespace engine
