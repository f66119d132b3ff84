#pragma once
// The scene face of one liquid particle: a pooled game object the liquid moves each step.
#include "engine/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class LiquidSpawner;
class LiquidWorld;

/// Lives on each particle object a LiquidSpawner makes (tag "Metaball_liquid", the liquid's
/// layer, a CircleCollider2D marked externallySimulated). The object's active flag is the
/// particle's: deactivating it takes the particle out of the fluid, the picture and the ray casts
/// at once and frees it for reuse; activating it again puts it back into the fluid where its
/// transform stands now, at rest (onto a spot another particle holds, it joins as soon as that
/// one has moved on). The fluid writes the transform after every physics step.
/// A copy made with Instantiate is not part of any liquid (it is inert until a spawner adopts it).
class LiquidParticle : public Component {
    ENGINE_COMPONENT(LiquidParticle)
public:
    LiquidParticle() = default;
    LiquidParticle(const LiquidParticle& other);

    /// Fill colour of this particle in the picture (0..1 per channel).
    glm::vec4 Color() const { return fill_; }
    void SetColor(const glm::vec4& fill);
    glm::vec4 StrokeColor() const { return stroke_; }
    void SetStrokeColor(const glm::vec4& stroke);

    /// How light the liquid it carries is (0..1, from its spawner). The particles of the fluid are
    /// all alike; where a lighter one lies under a heavier one, the two trade colours and
    /// lightness, so the lighter colour rises through the drink and poured layers settle in
    /// order. Color() and StrokeColor() follow.
    float Lightness() const { return lightness_; }
    /// Velocity in the fluid; zero when the particle is inactive.
    glm::vec2 Velocity() const;
    /// True while the particle takes part in the fluid.
    bool Simulated() const { return id_ >= 0; }
    /// Order of emission (larger is younger); used to recycle the oldest at the particle cap.
    long long SpawnSerial() const { return serial_; }

    /// The spawner that emitted this particle last (compared only, never followed: it may be
    /// gone), or nullptr.
    const LiquidSpawner* owner = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// A particle freed with its scene (the engine ending) still leaves its world.
    ~LiquidParticle() override;
    unsigned FrameCalls() const override { return 0; }

private:
    friend class LiquidWorld;
    LiquidWorld* world_ = nullptr;
    int id_ = -1;                       // solver id while simulated
    bool waiting_ = false;              // active, waiting for room in the fluid
    bool fresh_ = false;                // handed out by Acquire, not yet activated
    float lightness_ = 0.0f;
    long long serial_ = 0;
    glm::vec2 launch_{0.0f};            // velocity to start with at the next activation
    glm::vec4 fill_{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 stroke_{0.2f, 0.5f, 1.0f, 0.85f};
};

} // namespace engine
