#pragma once
// The one clock everything timed reads. The game runs on a RealClock; tests run on a ManualClock
// that jumps by any amount in one call and wakes every thread sleeping on it.
#include <atomic>
#include <chrono>

namespace engine {

/// Time source shared by the frame loop, asynchronous delays and the worker threads of the SDK
/// stand-ins. Implementations are thread-safe.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    /// A moment of the calendar (UTC), as the system clock gives it.
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    /// Time since the clock's epoch (its creation for the real clock, zero for the manual one).
    virtual Duration Now() const = 0;

    /// Blocks the calling thread until Now() has moved `d` past the moment of the call, or until
    /// `cancel` (when given) reads true. Returns false when cancelled. A manual clock only moves
    /// when advanced, so a sleeper there wakes exactly when a test advances it far enough.
    virtual bool SleepFor(Duration d, const std::atomic<bool>* cancel = nullptr) = 0;

    /// Blocks until Now() reaches `deadline` (a time on this clock), or until `cancel` reads
    /// true. Prefer this when the deadline was computed earlier: a relative sleep started late
    /// would oversleep by however far the clock moved in between.
    virtual bool SleepUntil(Duration deadline, const std::atomic<bool>* cancel = nullptr) = 0;

    /// Wakes sleepers so they re-check their cancel flag.
    virtual void WakeAll() = 0;

    /// The wall time now: the system's for the real clock; for the manual clock its epoch (the
    /// system's time when it was made, unless set) plus Now(), so dates move with the clock.
    virtual WallTime Wall() const = 0;

    /// Seconds since the epoch, as a double.
    double Seconds() const { return std::chrono::duration<double>(Now()).count(); }
    /// Milliseconds since the epoch.
    long long Millis() const { return std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count(); }
};

} // namespace engine
