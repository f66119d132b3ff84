/*
 * Answers timing queries from the current Engine and falls back to zero, or a scale of 1, when
 * there is none, so callers need no check of their own.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

float Time::DeltaTime() {
    Engine* e = Engine::Get();
    return e ? e->deltaTime : 0.0f;
}
float Time::UnscaledDeltaTime() {
    Engine* e = Engine::Get();
    return e ? e->unscaledDeltaTime : 0.0f;
}
float Time::FixedDeltaTime() { return kFixedStep; }
float Time::TimeScale() {
    Engine* e = Engine::Get();
    return e ? e->timeScale : 1.0f;
}
void Time::SetTimeScale(float scale) {
    // Negative scales are stored as 0: time can stop but not run backwards.
    if (Engine* e = Engine::Get()) e->timeScale = scale < 0 ? 0 : scale;
}
double Time::TimeSinceStart() {
    Engine* e = Engine::Get();
    return e ? e->time : 0.0;
}
double Time::RealtimeSinceStartup() {
    Engine* e = Engine::Get();
    return e ? e->clock().Seconds() : 0.0;
}
long long Time::FrameCount() {
    Engine* e = Engine::Get();
    return e ? e->frameCount : 0;
}

} // namespace engine
