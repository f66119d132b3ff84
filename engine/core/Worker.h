#pragma once
// A background thread that runs jobs once a delay of clock time has passed. The SDK stand-ins do
// their slow work (initialisation, fetches, ad loads) on Workers, as real SDKs use their own
// threads; on a ManualClock a test advances the clock and then calls WaitAllIdle so every job
// that has come due has finished before the next frame runs.
#include "engine/core/Clock.h"
#include "engine/core/Threads.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>


namespace engine {

class Worker {
public:
    /// The clock must outlive the worker.
    Worker(Clock& clock, std::string name);
    /// Stops the thread; jobs not yet due are dropped.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    /// Runs `job` on the worker thread once `delay` of clock time has passed since this call.
    /// Jobs due at the same time run in the order they were posted. Exceptions from a job are
    /// logged and do not end the thread.
    void Post(Clock::Duration delay, std::function<void()> job);
    void PostMs(long long ms, std::function<void()> job) { Post(std::chrono::milliseconds(ms), std::move(job)); }

    /// True when no job is due (or running) at the clock's current time.
    bool Idle() const;
    /// Blocks (real time, bounded) until this worker is idle.
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) const;
    /// Blocks until every live Worker on `clock` is idle.
    static bool WaitAllIdle(const Clock& clock, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

    const std::string& Name() const { return name_; }

    /// Where there are no threads, runs every job that has come due on any worker (on the
    /// calling thread, the main one) and answers how many ran; elsewhere it does nothing.
    static int RunDueJobs();

private:
    struct Job {
        Clock::Duration due;
        long long seq;
        std::function<void()> fn;
        bool operator>(const Job& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    void Run();
    // Runs this worker's due jobs on the calling thread (builds without threads).
    int RunDueHere();
    // Takes the first job off the queue and runs it with the lock released (held on return).
    void RunFirst(std::unique_lock<std::mutex>& lock);

    Clock& clock_;
    std::string name_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    mutable std::condition_variable idleCv_;
    std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;
    long long seq_ = 0;
    bool running_ = false;  // a job is executing
    std::atomic<bool> stop_{false};
    std::atomic<bool> interrupt_{false};
    std::thread thread_;
};

} // namespace engine
