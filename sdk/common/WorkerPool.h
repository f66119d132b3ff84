#pragma once
// Where the stand-ins do their slow work: each job runs on its own thread, after sleeping on the
// engine clock, as a real SDK completes on its own threads.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
class Clock;
}

namespace sdk {

/// Runs jobs on worker threads after a delay of clock time. Each job gets its own thread, so one
/// slow completion never holds up another. Destruction cancels the sleeps (jobs still sleeping
/// are dropped without running) and joins every thread, so a job never outlives its owner.
class WorkerPool {
public:
    /// The clock is not owned and must outlive the pool.
    explicit WorkerPool(engine::Clock& clock);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Runs `job` on a new thread once `delayMs` of clock time has passed (0: at once). A negative
    /// delay means "never": the thread sleeps until the pool is destroyed and the job is dropped,
    /// which is how a stand-in models an operation that never completes.
    void Run(long long delayMs, std::function<void()> job);

    /// Jobs started and not yet finished or dropped.
    int Pending() const { return pending_.load(); }

private:
    engine::Clock& clock_;
    std::atomic<bool> cancel_{false};
    std::atomic<int> pending_{0};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

} // namespace sdk
