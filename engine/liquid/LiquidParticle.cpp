/*
 * Passes colour changes and the object's enable, disable and destroy events on to the LiquidWorld
 * that adopted the particle; without one, nothing is forwarded.
 */
#include "engine/liquid/LiquidParticle.h"

#include "engine/liquid/LiquidWorld.h"

namespace engine {

// id_, world_ and owner keep their defaults, since a copied id_ would leave two objects claiming
// one solver particle.
LiquidParticle::LiquidParticle(const LiquidParticle& other)
    : Component(other), fill_(other.fill_), stroke_(other.stroke_) {}

void LiquidParticle::SetColor(const glm::vec4& fill) {
    fill_ = fill;
    if (world_ && id_ >= 0) world_->ColorChanged(*this);
}

void LiquidParticle::SetStrokeColor(const glm::vec4& stroke) {
    stroke_ = stroke;
    if (world_ && id_ >= 0) world_->ColorChanged(*this);
}

glm::vec2 LiquidParticle::Velocity() const {
    return world_ && id_ >= 0 ? world_->Solver().Velocity(id_) : glm::vec2(0.0f);
}

void LiquidParticle::OnEnable() {
    if (world_) world_->Activate(*this);
}

void LiquidParticle::OnDisable() {
    if (world_) world_->Deactivate(*this);
}

LiquidParticle::~LiquidParticle() {
    if (world_) world_->Forget(*this);
}

void LiquidParticle::OnDestroy() {
    if (world_) world_->Forget(*this);
}

} // namespace engine
