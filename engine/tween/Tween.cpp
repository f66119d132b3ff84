/*
 * Builds tweens out of two closures and hands them to the TweenSystem: one captures the start
 * value, the other turns eased progress into a setter call. Each factory ends in Make, which fills
 * a shared TweenState and adds it to the system. A Tween holds just a weak pointer to that state,
 * so its methods lock it first, and the setters leave a state that is gone or over untouched.
 * Setters return the handle itself so that calls can be chained.
 */
#include "engine/tween/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenState.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

namespace {

// Without a system the result is an empty handle, on which later chained setters have no effect,
// so callers need no check of their own.
Tween Make(float duration, std::function<void()> begin, std::function<void(float)> apply, const Object* target) {
    TweenSystem* system = TweenSystem::Get();
    if (!system) {
        Log::Error("Tween: no TweenSystem is registered with the current engine; the tween does not run");
        return {};
    }
    auto s = std::make_shared<TweenState>();
    // Zero, negative, infinite and NaN durations all become 0.
    s->duration = std::isfinite(duration) && duration > 0 ? duration : 0.0f;
    s->begin = std::move(begin);
    s->apply = std::move(apply);
    if (target) {
        // Kept apart from the weak pointer because an expired target and no target at all would
        // otherwise look the same.
        s->hasTarget = true;
        s->target = target->weak_from_this();
        s->targetRaw = target;
    }
    return system->Add(std::move(s));
}

// `from` is a shared cell because begin and apply are separate closures: begin writes the start
// value into it and apply reads it at each step. A null getter leaves the start at zero, and a
// null setter makes the steps do nothing.
template <class V>
Tween MakeTo(std::function<V()> getter, std::function<void(V)> setter, V to, float duration, const Object* target) {
    auto from = std::make_shared<V>(V{});
    auto begin = [from, getter = std::move(getter)] {
        if (getter) *from = getter();
    };
    auto apply = [from, to, setter = std::move(setter)](float e) {
        if (setter) setter(*from + (to - *from) * e);
    };
    return Make(duration, std::move(begin), std::move(apply), target);
}

/// The signed difference b - a folded into [-180, 180), so a rotation takes the short way.
float ShortAngle(float a, float b) {
    // fmod keeps the sign of its input, hence the correction below. From 350 to 10: -340 + 180 =
    // -160, plus 360 is 200, minus 180 gives +20. A half turn comes out as -180, so it runs in the
    // negative direction.
    float d = std::fmod(b - a + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

} // namespace

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // The start value is known up front, so there is no begin step to read it.
    return Make(duration, nullptr, [from, to, onValue = std::move(onValue)](float e) {
        if (onValue) onValue(from + (to - from) * e);
    }, nullptr);
}

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return MakeTo<float>(std::move(getter), std::move(setter), to, duration, nullptr);
}

Tween Tween::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                float duration) {
    return MakeTo<glm::vec2>(std::move(getter), std::move(setter), to, duration, nullptr);
}

Tween Tween::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to,
                float duration) {
    return MakeTo<glm::vec3>(std::move(getter), std::move(setter), to, duration, nullptr);
}

// Interpolates by a per-axis difference instead of towards `to` itself, so the last angle may
// differ from `to` by a full turn: from 350 to 10 ends at 370. The difference is worked out when
// the tween starts, from the rotation at that moment.
Tween Tween::Rotate(Transform& transform, glm::vec3 to, float duration) {
    Transform* t = &transform;
    auto from = std::make_shared<glm::vec3>(0.0f);
    auto delta = std::make_shared<glm::vec3>(0.0f);
    auto begin = [t, from, delta, to] {
        *from = t->LocalEulerAngles();
        *delta = {ShortAngle(from->x, to.x), ShortAngle(from->y, to.y), ShortAngle(from->z, to.z)};
    };
    auto apply = [t, from, delta](float e) { t->SetLocalEulerAngles(*from + *delta * e); };
    return Make(duration, std::move(begin), std::move(apply), &transform.gameObject());
}

Tween Tween::LocalMove(Transform& transform, glm::vec3 to, float duration) {
    Transform* t = &transform;
    // The closures hold a plain pointer to the transform; passing its game object as target is
    // what ends the tween once that object is destroyed.
    return MakeTo<glm::vec3>([t] { return t->LocalPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); }, to,
                             duration, &transform.gameObject());
}

Tween Tween::AnchorPos(RectTransform& rect, glm::vec2 to, float duration) {
    RectTransform* r = &rect;
    // Here the target is the RectTransform itself, not its game object.
    return MakeTo<glm::vec2>([r] { return r->AnchoredPosition(); }, [r](glm::vec2 p) { r->SetAnchoredPosition(p); },
                             to, duration, &rect);
}

int Tween::Kill(const Object* target, bool complete) {
    TweenSystem* system = TweenSystem::Get();
    return system ? system->KillTarget(target, complete) : 0;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto s = state_.lock(); s && !s->over) s->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto s = state_.lock(); s && !s->over) {
        // Any negative count means endless and is stored as -1; 0 becomes 1, and 5 stays 5.
        s->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Ignored once the tween has started, as the wait is then over. Infinity and NaN count as no
    // delay.
    if (auto s = state_.lock(); s && !s->over && !s->started) s->delayLeft = std::isfinite(seconds) ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto s = state_.lock(); s && !s->over) s->unscaled = unscaled;
    return *this;
}

// Replaces the target given at creation; null clears it, and the tween is then no longer tied to
// an object's lifetime.
Tween& Tween::SetTarget(const Object* target) {
    if (auto s = state_.lock(); s && !s->over) {
        s->hasTarget = target != nullptr;
        s->target = target ? target->weak_from_this() : std::weak_ptr<const Object>();
        s->targetRaw = target;
    }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto s = state_.lock(); s && !s->over) s->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (auto s = state_.lock(); s && !s->over) s->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto s = state_.lock(); s && !s->over) s->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // The local shared pointer keeps the state alive through Finish, even if the system lets go of
    // it meanwhile.
    auto s = state_.lock();
    if (!s || s->over) return;
    if (complete) s->Finish();
    s->over = true;
}

bool Tween::IsActive() const {
    auto s = state_.lock();
    return s && !s->over;
}

// Can still be read after the tween is over for as long as something holds the state; afterwards
// it answers 0, as Elapsed does.
int Tween::CompletedLoops() const {
    auto s = state_.lock();
    return s ? s->completedLoops : 0;
}

float Tween::Elapsed() const {
    auto s = state_.lock();
    return s ? s->elapsed : 0.0f;
}

} // namespace engine
