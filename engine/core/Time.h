#pragma once
// Frame timing, read by game code as engine::Time::DeltaTime() and friends.

namespace engine {

/// Static view of the current Engine's timing. Values change only between frames.
class Time {
public:
    /// Scaled seconds of the current frame (clamped to MaximumDeltaTime before scaling).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    /// The physics step, 0.02 s; inside FixedUpdate DeltaTime() also returns it.
    static float FixedDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    /// Scaled seconds since the engine started.
    static double TimeSinceStart();
    /// Unscaled seconds since the engine started (the clock's time).
    static double RealtimeSinceStartup();
    static long long FrameCount();
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
};

} // namespace engine
