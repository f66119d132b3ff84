/*
 * Declares a clock that follows real time.
 */
#pragma once
#include "engine/core/Clock.h"

#include <condition_variable>
#include <mutex>

namespace engine {

/// Steady wall-clock time, for the game itself.
class RealClock final : public Clock {
public:
    RealClock();
    Duration Now() const override;
    bool SleepFor(Duration d, const std::atomic<bool>* cancel = nullptr) override;
    bool SleepUntil(Duration deadline, const std::atomic<bool>* cancel = nullptr) override;
    void WakeAll() override;
    // Read from the system clock, which may jump when the machine's time is set; a steady_clock
    // point such as start_ is not affected by that.
    WallTime Wall() const override { return std::chrono::system_clock::now(); }

private:
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable cv_;
};

} // namespace engine
