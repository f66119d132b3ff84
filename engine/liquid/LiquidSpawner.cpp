#include "engine/liquid/LiquidSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/liquid/LiquidWorld.h"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool Finite(const glm::vec4& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

glm::vec4 Clamp01(const glm::vec4& c) { return glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f)); }

constexpr int kMaxPerEmission = 256;

} // namespace

LiquidSpawner::LiquidSpawner(const LiquidSpawner& o)
    : Component(o), amount(o.amount), rate(o.rate), width(o.width), speed(o.speed), direction(o.direction),
      lightness(o.lightness), fill_(o.fill_), stroke_(o.stroke_) {}

// The tests read !(x > 0) rather than x <= 0 because an ordered comparison with NaN is false, so
// NaN also ends up at the default.
void LiquidSpawner::Sanitize() {
    if (amount < 1 || amount > kMaxPerEmission) {
        int fixed = std::clamp(amount, 1, kMaxPerEmission);
        Log::Warning(fmt::format("LiquidSpawner: amount {} is out of range; using {}", amount, fixed), &gameObject());
        amount = fixed;
    }
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        Log::Warning(fmt::format("LiquidSpawner: rate {} must be positive; using 25", rate), &gameObject());
        rate = 25.0f;
    }
    // At most four emissions fall due per physics step, since rate * kFixedStep is held to 4 here.
    rate = std::min(rate, 1.0f / Time::kFixedStep * 4.0f);
    if (!(width >= 0.0f) || !std::isfinite(width)) {
        Log::Warning(fmt::format("LiquidSpawner: width {} must not be negative; using 0.3", width), &gameObject());
        width = 0.3f;
    }
    if (!(speed >= 0.0f) || !std::isfinite(speed)) {
        Log::Warning(fmt::format("LiquidSpawner: speed {} must not be negative; using 0", speed), &gameObject());
        speed = 0.0f;
    }
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || glm::length(direction) < 1e-6f) {
        Log::Warning("LiquidSpawner: direction must be a finite, non-zero vector; pouring down", &gameObject());
        direction = {0.0f, -1.0f};
    }
}

// With rate * kFixedStep at 0.5, pending_ starts at 0.5 and the next step brings it to 1, a whole
// emission. Calling this while already pouring rechecks the settings but leaves the rhythm alone.
void LiquidSpawner::StartSpawning() {
    Sanitize();
    // The first emission leaves at the next step, the following ones at the rate.
    if (!spawning_) pending_ = std::max(0.0f, 1.0f - rate * Time::kFixedStep);
    spawning_ = true;
}

void LiquidSpawner::StopSpawning() {
    spawning_ = false;
    pending_ = 0.0f;
}

void LiquidSpawner::SetFillColor(const glm::vec4& c) {
    if (!Finite(c)) {
        Log::Warning("LiquidSpawner: fill colour is not finite; kept", &gameObject());
        return;
    }
    fill_ = Clamp01(c);
}

void LiquidSpawner::SetStrokeColor(const glm::vec4& c) {
    if (!Finite(c)) {
        Log::Warning("LiquidSpawner: stroke colour is not finite; kept", &gameObject());
        return;
    }
    stroke_ = Clamp01(c);
}

void LiquidSpawner::Restore() {
    StopSpawning();
    // The owner stays set, so Particles() still lists these objects until another spawner acquires
    // them.
    for (LiquidParticle* p : Particles())
        if (p->gameObject().ActiveSelf()) p->gameObject().SetActive(false);
}

std::vector<LiquidParticle*> LiquidSpawner::Particles() const {
    // A pooled particle belongs to the spawner that emitted it last.
    std::vector<LiquidParticle*> out;
    if (LiquidWorld* world = LiquidWorld::Get())
        for (LiquidParticle* p : world->Particles())
            if (p->owner == this) out.push_back(p);
    return out;
}

int LiquidSpawner::ActiveCount() const {
    int n = 0;
    for (LiquidParticle* p : Particles()) n += p->gameObject().ActiveSelf() ? 1 : 0;
    return n;
}

void LiquidSpawner::FixedUpdate() {
    if (!spawning_) return;
    LiquidWorld* world = LiquidWorld::Get();
    if (!world) {
        if (!warnedNoWorld_) Log::Error("LiquidSpawner: no LiquidWorld is registered; nothing is poured", &gameObject());
        warnedNoWorld_ = true;
        return;
    }
    pending_ += rate * Time::kFixedStep;
    int emissions = static_cast<int>(pending_);
    pending_ -= static_cast<float>(emissions);
    // Several emissions in one step leave where they would be had each left at its own moment:
    // the earlier ones further along, a rest spacing apart, not on top of each other.
    for (int e = 0; e < emissions; ++e)
        Emit(*world, amount, static_cast<float>(emissions - 1 - e) / static_cast<float>(emissions) * Time::kFixedStep);
}

void LiquidSpawner::Emit(LiquidWorld& world, int count, float ahead) {
    const glm::vec3 origin = transform().Position();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) {
        Log::Warning("LiquidSpawner: its position is not finite; nothing is poured", &gameObject());
        return;
    }
    const glm::vec2 dir = glm::normalize(direction);
    const glm::vec2 across{-dir.y, dir.x};
    // Each emission leaves at least the liquid's rest spacing behind the one before, so the
    // stream starts at rest density: rows poured closer would be pushed apart by the density
    // relaxation and burst out of the tap as a spray.
    const float launch = std::max(speed, rate * world.Solver().Def().restSpacing);
    for (int i = 0; i < count; ++i) {
        // Spread evenly over the nozzle, shifted a little each emission so rows do not stack.
        const float slot = count > 1 ? float(i) / float(count - 1) - 0.5f : 0.0f;
        const float jitter = (float((seq_ * 7919u) % 101u) / 100.0f - 0.5f) * 0.2f;
        ++seq_;
        const glm::vec2 p =
            glm::vec2(origin) + across * (slot + jitter / float(std::max(count, 1))) * width + dir * (launch * ahead);
        LiquidParticle* part = world.Acquire(fill_, stroke_, dir * launch, lightness);
        if (!part) return;
        part->owner = this;
        part->transform().SetPosition({p.x, p.y, origin.z});
        part->gameObject().SetActive(true);
    }
}

void LiquidSpawner::OnDisable() { StopSpawning(); }

} // namespace engine
