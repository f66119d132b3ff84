#pragma once
// A small fixed set of threads that share out the parts of one job with the calling thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// Run(parts, fn) calls fn(i) once for every i in 0..parts-1, spread over the workers and the
/// caller, and returns when all calls are done. The workers start with the pool and wait
/// between jobs; one job at a time (Run from one thread). fn must not throw.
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

    /// The process's pool for drawing: cores minus one workers (at most 7), made on first use.
    static WorkerPool& Shared();
    /// Cores of this machine (at least 1).
    static int Cores();

private:
    void Loop(int index);
    void Work(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int parts_ = 0, next_ = 0, unfinished_ = 0, helpers_ = 0;
    bool stop_ = false;
};

} // namespace engine
