/*
 * Keeps a time that moves only in Advance and lets threads sleep on it: SleepUntil counts itself
 * in, waits until the time reaches its deadline or the cancel flag is set, and counts itself out.
 */
#include "engine/core/ManualClock.h"

namespace engine {

Clock::Duration ManualClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Clock::WallTime ManualClock::Wall() const {
    std::lock_guard lock(mutex_);
    return epoch_ + std::chrono::duration_cast<WallTime::duration>(now_);
}

void ManualClock::SetWall(WallTime t) {
    std::lock_guard lock(mutex_);
    // With now_ at 10 s, setting wall second 100 stores 90, so Wall() reads 90 + 10 = 100, and 105
    // after an Advance of 5 s.
    epoch_ = t - std::chrono::duration_cast<WallTime::duration>(now_);
}

bool ManualClock::SleepFor(Duration d, const std::atomic<bool>* cancel) {
    Duration until;
    {
        std::lock_guard lock(mutex_);
        until = now_ + d;
    }
    return SleepUntil(until, cancel);
}

bool ManualClock::SleepUntil(Duration until, const std::atomic<bool>* cancel) {
    std::unique_lock lock(mutex_);
    ++sleepers_;
    sleepersCv_.notify_all();
    bool ok = true;
    while (now_ < until) {
        if (cancel && cancel->load()) { ok = false; break; }
        // The 20 ms limit is real time: a cancel flag set without WakeAll is still noticed on the
        // next round.
        cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (cancel && cancel->load()) ok = false;
    --sleepers_;
    return ok;
}

void ManualClock::WakeAll() { cv_.notify_all(); }

void ManualClock::Advance(Duration d) {
    {
        std::lock_guard lock(mutex_);
        if (d.count() > 0) now_ += d;
    }
    cv_.notify_all();
}

int ManualClock::Sleepers() const {
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool ManualClock::WaitForSleepers(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return sleepersCv_.wait_for(lock, timeout, [&] { return sleepers_ >= n; });
}

} // namespace engine
