#pragma once
// A small fixed set of threads that share out the parts of one job with the calling thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// Run(parts, fn) calls fn(i) once for every i in 0..parts-1, spread over the workers and the
/// caller, and returns when all calls are done. The workers start with the pool and wait
/// between jobs; one job at a time (Run and Expect from one thread). fn must not throw.
///
/// Waking a sleeping thread costs tens of microseconds, far more on a virtual machine, and a
/// frame's job lasts about a millisecond: so a worker that has finished a job, or has been told
/// one is coming (Expect), waits for the next one awake for a short while before it sleeps, and
/// the caller waits for the last parts of a job the same way — spinning with a pause
/// instruction, and only now and then offering the core to another thread; after that a thread
/// sleeps on a condition variable.
class WorkerPool {
public:
    /// `workers` threads besides the caller (0: the caller does everything).
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Workers() const { return static_cast<int>(threads_.size()); }
    /// Uses at most `helpers` of the workers for this job (all of them by default).
    void Run(int parts, const std::function<void(int)>& fn, int helpers = -1);
    /// A job is coming soon (a frame has started recording its draws): sleeping workers wake
    /// and wait for it awake, so that it starts at once.
    void Expect();

    /// The process's pool for drawing: SharedWorkers(Cores()) workers, made on first use.
    static WorkerPool& Shared();
    /// The CPUs the calling thread may run on (its affinity, which a process started under
    /// taskset or in a container inherits), at least 1.
    static int Cores();
    /// Workers of the shared pool for `cores` usable CPUs: one fewer, the caller being the
    /// last, and at most 7.
    static int SharedWorkers(int cores);

private:
    void Loop(int index);
    void Work(std::unique_lock<std::mutex>& lock);
    // Spins until `ready` or the awake time is used up; true when ready.
    template <class F> static bool SpinUntil(F&& ready);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int parts_ = 0, next_ = 0, unfinished_ = 0, helpers_ = 0;
    int sleeping_ = 0;       // workers waiting on wake_
    bool callerAsleep_ = false;  // the caller waiting on done_
    std::uint64_t expected_ = 0;  // counts Expect calls
    bool stop_ = false;
    // Mirrors of generation_, expected_ and unfinished_ read without the lock while spinning.
    std::atomic<std::uint64_t> published_{0}, expectedSeen_{0};
    std::atomic<int> left_{0};
};

} // namespace engine
