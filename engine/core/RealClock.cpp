/*
 * Counts time from its own construction and sleeps in short slices, so a sleeper notices its
 * cancel flag. SleepFor only turns a duration into a deadline for SleepUntil, and WakeAll merely
 * makes sleepers look again.
 */
#include "engine/core/RealClock.h"

namespace engine {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

Clock::Duration RealClock::Now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

bool RealClock::SleepFor(Duration d, const std::atomic<bool>* cancel) { return SleepUntil(Now() + d, cancel); }

bool RealClock::SleepUntil(Duration deadline, const std::atomic<bool>* cancel) {
    const auto until = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline);
    std::unique_lock lock(mutex_);
    while (std::chrono::steady_clock::now() < until) {
        if (cancel && cancel->load()) return false;
        // Wake at least every 50 ms to look at the cancel flag even without a WakeAll.
        auto step = std::min<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(),
                                                                  std::chrono::milliseconds(50));
        cv_.wait_for(lock, step);
    }
    // A flag set by the time the deadline passes still counts as cancelled, even if no waiting was
    // needed.
    return !(cancel && cancel->load());
}

void RealClock::WakeAll() { cv_.notify_all(); }

} // namespace engine
