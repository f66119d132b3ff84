/*
 * Carries jobs from any thread to the one that drains them, through a static deque guarded by one
 * mutex. AddJob appends under the lock; Update on the registered component calls Drain, which pops
 * one job at a time until none is left.
 */
#include "framework/core/MainThreadQueue.h"

#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"

namespace ZOLT {

std::mutex& MainThreadQueue::Lock() {
    static std::mutex m;
    return m;
}

std::deque<std::function<void()>>& MainThreadQueue::jobs() {
    static std::deque<std::function<void()>> q;
    return q;
}

void MainThreadQueue::AddJob(std::function<void()> job) {
    std::lock_guard lock(Lock());
    jobs().push_back(std::move(job));
}

size_t MainThreadQueue::Pending() {
    std::lock_guard lock(Lock());
    return jobs().size();
}

void MainThreadQueue::Drain() {
    for (;;) {
        std::function<void()> job;
        {
            // The lock ends before the job runs: std::mutex is not recursive, so a job calling
            // AddJob would otherwise block its own thread.
            std::lock_guard lock(Lock());
            if (jobs().empty()) return;
            job = std::move(jobs().front());
            jobs().pop_front();
        }
        if (!job) continue;
        Guarded("==> Error on invoke some action on main thread!:", " <==", job);
    }
}

void MainThreadQueue::Awake() { wkr = this; }

void MainThreadQueue::Update() {
    // Only the registered queue drains, so two queue components never split one frame's jobs.
    if (wkr.load() == this) Drain();
}

} // namespace ZOLT
