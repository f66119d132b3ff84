/*
 * Delivers ad event jobs at their clock time, either from Drain on its caller's thread or on a
 * worker. Jobs for Drain wait in jobs_, which mutex_ guards together with the delivery mode and
 * the worker. Both routes run a job through RunGuarded.
 */
#include "sdk/mediation/AdEventQueue.h"

#include "engine/core/Clock.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Worker.h"

namespace sdk {

AdEventQueue::AdEventQueue(engine::Clock& clock, std::string name) : clock_(clock), name_(std::move(name)) {}

AdEventQueue::~AdEventQueue() {
    workers_.reset();  // joins the worker threads before the jobs' captures go away
}

void AdEventQueue::RunGuarded(const std::function<void()>& job) const {
    engine::Guard(job, [this](const engine::Thrown& t) {
        return "[" + name_ + "] an ad event handler threw" +
               (t.error ? ": " + t.Message() : std::string(" an unknown exception"));
    });
}

void AdEventQueue::SetDeliverOnWorker(bool on) {
    std::lock_guard lock(mutex_);
    onWorker_ = on;
    // Switching off keeps the worker, so switching on again reuses it.
    if (on && !workers_) workers_ = std::make_unique<engine::Worker>(clock_, name_ + "-events");
}

void AdEventQueue::Post(long long delayMs, std::function<void()> job, bool mainOnly) {
    if (!job) return;
    std::lock_guard lock(mutex_);
    if (onWorker_ && !mainOnly) {
        workers_->PostMs(delayMs < 0 ? 0 : delayMs, [this, job = std::move(job)] { RunGuarded(job); });
        return;
    }
    // The sequence number breaks ties: two jobs posted at 1000 with delay 50 get (1050, 0) and
    // (1050, 1) and run in that order. A negative delay counts as 0.
    jobs_.emplace(std::make_pair(clock_.Millis() + (delayMs < 0 ? 0 : delayMs), seq_++), std::move(job));
}

int AdEventQueue::Drain() {
    int ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty() || jobs_.begin()->first.first > clock_.Millis()) break;
            job = std::move(jobs_.begin()->second);
            jobs_.erase(jobs_.begin());
        }
        // Runs unlocked, so a handler may call Post; a job it adds that is already due runs in
        // this same drain.
        RunGuarded(job);
        ++ran;
    }
    return ran;
}

size_t AdEventQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void AdEventQueue::Stop() {
    std::unique_ptr<engine::Worker> pool;
    {
        std::lock_guard lock(mutex_);
        pool = std::move(workers_);
        onWorker_ = false;
    }
    // Joined outside the lock, since a running handler may be waiting for mutex_ in Post.
    pool.reset();
}

void AdEventQueue::Clear() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

} // namespace sdk
