/*
 * Runs posted jobs in order of due time, on a thread per worker or, with TS_NO_THREADS, on the
 * thread that calls RunDueJobs. Post queues a job under mutex_ and wakes Run, which waits on cv_
 * while the queue is empty and on the clock while the first job still lies ahead. Both ways of
 * running go through RunFirst, which lets go of mutex_ during the job. A registry of live workers,
 * guarded by its own mutex, lets the static functions reach them.
 */
#include "engine/core/Worker.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

namespace {

// Runs one job; what it throws is logged, so one bad job stops neither the worker nor the caller.
template <class Job> void RunJob(const std::string& worker, const Job& job) {
    Guard([&] { if (job.fn) job.fn(); },
          [&](const Thrown& t) {
              return "Worker " + worker + (t.error ? ": job failed: " + t.Text() : std::string(": job failed with an unknown error"));
          });
}

std::mutex g_registryMutex;
std::vector<Worker*> g_registry;
} // namespace

Worker::Worker(Clock& clock, std::string name) : clock_(clock), name_(std::move(name)) {
    {
        std::lock_guard lock(g_registryMutex);
        g_registry.push_back(this);
    }
#ifndef TS_NO_THREADS
    thread_ = std::thread([this] { Run(); });
#endif
}

Worker::~Worker() {
    {
        std::lock_guard lock(g_registryMutex);
        g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), this), g_registry.end());
    }
    {
        std::lock_guard lock(mutex_);
        // Both flags change under mutex_, so Run cannot test them, find them unset and then miss
        // the wake-up that follows.
        stop_ = true;
        interrupt_ = true;
    }
    cv_.notify_all();
    clock_.WakeAll();
    // The join waits out a job that is already running; Run tests stop_ before it takes another.
    if (thread_.joinable()) thread_.join();
}

void Worker::Post(Clock::Duration delay, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        // A negative delay counts as zero: at clock time 100 ms, a delay of -20 ms gives a due
        // time of 100 ms.
        jobs_.push({clock_.Now() + std::max(delay, Clock::Duration::zero()), seq_++, std::move(job)});
        interrupt_ = true;
    }
    cv_.notify_all();
    clock_.WakeAll();
}

void Worker::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (jobs_.empty()) {
            idleCv_.notify_all();
            cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            continue;
        }
        Clock::Duration now = clock_.Now();
        if (jobs_.top().due <= now) {
            RunFirst(lock);
            idleCv_.notify_all();
            continue;
        }
        // Sleep to the job's own deadline: the clock may move before the sleep begins.
        Clock::Duration due = jobs_.top().due;
        // Cleared while mutex_ is held, so a Post made after the unlock sets it again and its
        // request is not wiped out before the sleep.
        interrupt_ = false;
        idleCv_.notify_all();
        lock.unlock();
        clock_.SleepUntil(due, &interrupt_);
        lock.lock();
    }
}

void Worker::RunFirst(std::unique_lock<std::mutex>& lock) {
    Job job = jobs_.top();
    jobs_.pop();
    // Set before the unlock, or Idle could find the queue empty and answer true in the middle of
    // the job. The unlock lets the job Post to its own worker, as mutex_ is not recursive.
    running_ = true;
    lock.unlock();
    RunJob(name_, job);
    lock.lock();
    running_ = false;
}

int Worker::RunDueHere() {
    int ran = 0;
    std::unique_lock lock(mutex_);
    while (!stop_ && !running_ && !jobs_.empty() && jobs_.top().due <= clock_.Now()) {
        RunFirst(lock);
        ++ran;
    }
    return ran;
}

int Worker::RunDueJobs() {
#ifdef TS_NO_THREADS
    // A job may post to another worker, or destroy one: look the workers up again each pass.
    int total = 0;
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<Worker*> workers;
        {
            std::lock_guard lock(g_registryMutex);
            workers = g_registry;
        }
        int ran = 0;
        for (auto* w : workers) {
            bool alive = false;
            {
                // Released again before the job runs, because creating or destroying a Worker
                // inside a job takes this same mutex.
                std::lock_guard lock(g_registryMutex);
                alive = std::find(g_registry.begin(), g_registry.end(), w) != g_registry.end();
            }
            if (alive) ran += w->RunDueHere();
        }
        total += ran;
        if (ran == 0) break;
    }
    return total;
#else
    return 0;
#endif
}

bool Worker::Idle() const {
    std::lock_guard lock(mutex_);
    // A job still ahead does not count: one due at 500 ms leaves the worker idle at 400 ms but not
    // at 500 ms.
    return !running_ && (jobs_.empty() || jobs_.top().due > clock_.Now());
}

bool Worker::WaitIdle(std::chrono::milliseconds timeout) const {
#ifdef TS_NO_THREADS
    (void)timeout;
    RunDueJobs();
    return Idle();
#endif
    std::unique_lock lock(mutex_);
    return idleCv_.wait_for(lock, timeout,
                            [&] { return !running_ && (jobs_.empty() || jobs_.top().due > clock_.Now()); });
}

bool Worker::WaitAllIdle(const Clock& clock, std::chrono::milliseconds timeout) {
#ifdef TS_NO_THREADS
    (void)clock;
    (void)timeout;
    RunDueJobs();
    return true;
#endif
    // A job may post to another worker: repeat until a full pass finds everyone idle.
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<Worker*> workers;
        {
            std::lock_guard lock(g_registryMutex);
            for (auto* w : g_registry)
                if (&w->clock_ == &clock) workers.push_back(w);
        }
        bool all = true;
        for (auto* w : workers)
            if (!w->Idle()) {
                all = false;
                // The timeout bounds each wait, not the whole call, so several busy workers can
                // take longer in total.
                if (!w->WaitIdle(timeout)) return false;
            }
        if (all) return true;
    }
    return true;
}

} // namespace engine
