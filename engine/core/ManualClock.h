#pragma once
#include "engine/core/Clock.h"

#include <condition_variable>
#include <mutex>

namespace engine {

/// A clock that moves only when told to. Advance() jumps any distance at once; threads sleeping
/// on the clock wake when their deadline has been passed. Used by every test.
class ManualClock final : public Clock {
public:
    Duration Now() const override;
    bool SleepFor(Duration d, const std::atomic<bool>* cancel = nullptr) override;
    bool SleepUntil(Duration deadline, const std::atomic<bool>* cancel = nullptr) override;
    void WakeAll() override;
    WallTime Wall() const override;
    /// Sets the epoch so that Wall() reads `t` now (and moves on from there with the clock).
    void SetWall(WallTime t);

    /// Moves the clock forward by `d` (negative values are ignored) and wakes the sleepers.
    void Advance(Duration d);
    void AdvanceSeconds(double s) { Advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s))); }

    /// Number of threads currently sleeping on the clock. Lets a test wait until a worker has
    /// reached its sleep before advancing, so nothing depends on scheduling luck.
    int Sleepers() const;
    /// Blocks (in real time, up to `timeout`) until at least `n` threads sleep on the clock.
    bool WaitForSleepers(int n, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    mutable std::condition_variable sleepersCv_;
    Duration now_{0};
    WallTime epoch_ = std::chrono::system_clock::now();
    int sleepers_ = 0;
};

} // namespace engine
