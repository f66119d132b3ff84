#include "engine/render/WorkerPool.h"

#include "engine/core/Threads.h"
#include <sched.h>

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

// How long a waiting thread stays awake: longer than the main thread's work between two jobs
// of a busy frame, short enough that an idle game does not keep the cores busy.
constexpr auto kAwake = std::chrono::microseconds(300);

// One step of a spin: tells the core this thread is waiting (a hyper-threaded sibling gets its
// share) without a system call; a spin made only of sched_yield spends its time in the kernel.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

} // namespace

WorkerPool::WorkerPool(int workers) {
#ifdef TS_NO_THREADS
    workers = 0;
#endif
    for (int i = 0; i < std::max(0, workers); ++i) threads_.emplace_back([this, i] { Loop(i); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        published_.fetch_add(1, std::memory_order_release);  // ends the spinning
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

int WorkerPool::Cores() {
#ifdef TS_NO_THREADS
    return 1;
#else
    // The CPUs this process may run on (taskset, a container's or a CI job's limit), not the
    // machine's: a thread for a core it may not use only takes turns with the others.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

int WorkerPool::SharedWorkers(int cores) { return std::clamp(cores - 1, 0, 7); }

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(SharedWorkers(Cores()));
    return pool;
}

template <class F> bool WorkerPool::SpinUntil(F&& ready) {
    const auto until = std::chrono::steady_clock::now() + kAwake;
    for (unsigned i = 1; !ready(); ++i) {
        Relax();
        if (i % 64 != 0) continue;
        // Now and then: the clock (it costs more than a look at the flag), and the core given
        // to another thread that is ready to run — on a busy machine that may be the very
        // thread this one waits for.
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

// Takes parts until none is left; called with the lock held, returns with it held.
void WorkerPool::Work(std::unique_lock<std::mutex>& lock) {
    const auto* job = job_;
    while (next_ < parts_) {
        const int part = next_++;
        lock.unlock();
        (*job)(part);
        lock.lock();
        left_.store(--unfinished_, std::memory_order_release);
        if (unfinished_ == 0 && callerAsleep_) done_.notify_all();
    }
}

void WorkerPool::Loop(int index) {
    std::uint64_t seen = 0, expectation = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Awake for a while (after a job, or told one is coming), then asleep.
        lock.unlock();
        SpinUntil([&] { return published_.load(std::memory_order_acquire) != seen; });
        lock.lock();
        if (!stop_ && generation_ == seen) {
            ++sleeping_;
            wake_.wait(lock, [&] { return stop_ || generation_ != seen || expected_ != expectation; });
            --sleeping_;
            expectation = expected_;
        }
        if (stop_) return;
        if (generation_ != seen) {
            seen = generation_;
            if (index < helpers_) Work(lock);
        }
    }
}

void WorkerPool::Expect() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sleeping_ == 0) return;
    ++expected_;
    wake_.notify_all();
}

void WorkerPool::Run(int parts, const std::function<void(int)>& fn, int helpers) {
    if (parts <= 0) return;
    helpers = helpers < 0 ? Workers() : std::min(helpers, Workers());
    if (helpers == 0 || parts == 1) {
        for (int i = 0; i < parts; ++i) fn(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &fn;
    parts_ = parts;
    next_ = 0;
    unfinished_ = parts;
    left_.store(parts, std::memory_order_relaxed);
    helpers_ = helpers;
    ++generation_;
    published_.store(generation_, std::memory_order_release);
    if (sleeping_ > 0) wake_.notify_all();
    Work(lock);
    if (unfinished_ > 0) {
        // The last parts are being drawn: wait for them awake first.
        lock.unlock();
        SpinUntil([&] { return left_.load(std::memory_order_acquire) == 0; });
        lock.lock();
        callerAsleep_ = true;
        done_.wait(lock, [&] { return unfinished_ == 0; });
        callerAsleep_ = false;
    }
    job_ = nullptr;
    parts_ = 0;
}

} // namespace engine
