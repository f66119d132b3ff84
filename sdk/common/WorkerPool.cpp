/*
 * Runs each job on a thread of its own after a sleep on the engine clock. Run enters the job's
 * deadline in a process-wide registry before the thread starts, and the thread removes it once the
 * job has run or been dropped. SettleAll waits on that registry until no due job is left,
 * whichever pool owns it. The registry has its own mutex, apart from the pool's.
 */
#include "sdk/common/WorkerPool.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <condition_variable>
#include <exception>
#include <limits>
#include <map>

namespace sdk {
namespace {

// Deadlines (clock milliseconds) of every job not yet finished, across all pools. SettleAll waits
// on it; a job that starts another registers the new one before it finishes itself.
struct Registry {
    std::mutex mutex;
    std::condition_variable cv;
    std::multimap<long long, engine::Clock*> deadlines;
};

Registry& Jobs() {
    static Registry r;
    return r;
}

constexpr long long kNever = std::numeric_limits<long long>::max();

} // namespace

WorkerPool::WorkerPool(engine::Clock& clock) : clock_(clock) {}

WorkerPool::~WorkerPool() {
    // Set before the wake-up, so a sleeper woken by WakeAll finds the flag and drops its job. A
    // job already running is waited for to its end.
    cancel_.store(true);
    clock_.WakeAll();
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        if (w.thread.joinable()) w.thread.join();
}

// The caller must hold mutex_. The join is short, because setting `finished` is the last thing a
// worker body does.
void WorkerPool::ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkerPool::Run(long long delayMs, std::function<void()> job) {
    // The deadline is fixed here, not when the thread gets going, so a clock advanced in between
    // cannot push the job later than SettleAll expects.
    const auto startNs = clock_.Now();
    const long long deadline = delayMs < 0 ? kNever : clock_.Millis() + delayMs;
    auto& reg = Jobs();
    std::multimap<long long, engine::Clock*>::iterator entry;
    {
        std::lock_guard lock(reg.mutex);
        // Multimap iterators survive other insertions and erasures, so the thread can later remove
        // exactly its own entry, even among equal deadlines.
        entry = reg.deadlines.emplace(deadline, &clock_);
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    ++pending_;
    auto body = [this, delayMs, startNs, job = std::move(job), finished, entry]() mutable {
        bool run = true;
        if (delayMs < 0) {
            clock_.SleepFor(std::chrono::duration_cast<engine::Clock::Duration>(std::chrono::hours(24 * 365 * 50)), &cancel_);
            run = false;
        } else if (delayMs > 0) {
            const auto until = startNs + std::chrono::duration_cast<engine::Clock::Duration>(std::chrono::milliseconds(delayMs));
            // Time lost in starting the thread counts towards the delay: with 100 ms asked and 30
            // ms already gone, it sleeps 70 ms.
            const auto left = until - clock_.Now();
            if (left.count() > 0) run = clock_.SleepFor(left, &cancel_);
        }
        if (run && !cancel_.load()) {
            // An exception leaving a thread's function would terminate the process.
            try {
                job();
            } catch (const std::exception& e) {
                engine::Log::Error(fmt::format("[services] a worker job failed: {}", e.what()));
            } catch (...) {
                engine::Log::Error("[services] a worker job failed with an unknown error");
            }
        }
        {
            auto& r = Jobs();
            std::lock_guard lock(r.mutex);
            r.deadlines.erase(entry);
            r.cv.notify_all();
        }
        --pending_;
        finished->store(true);
    };
    std::lock_guard lock(mutex_);
    ReapFinished();
    workers_.push_back(Worker{std::thread(std::move(body)), finished});
}

bool WorkerPool::SettleAll(std::chrono::milliseconds timeout) {
    auto& reg = Jobs();
    std::unique_lock lock(reg.mutex);
    // Later and never-ending jobs do not block: at clock 1000 a deadline of 1000 does, 1001 does
    // not. The timeout is real time, not engine-clock time, and running out of it with due jobs
    // left returns false.
    return reg.cv.wait_for(lock, timeout, [&] {
        for (auto& [deadline, clock] : reg.deadlines)
            if (deadline != kNever && deadline <= clock->Millis()) return false;
        return true;
    });
}

} // namespace sdk
