#include "engine/render/WorkerPool.h"

#include <algorithm>

namespace engine {

WorkerPool::WorkerPool(int workers) {
    for (int i = 0; i < std::max(0, workers); ++i) threads_.emplace_back([this, i] { Loop(i); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

int WorkerPool::Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(std::min(7, Cores() - 1));
    return pool;
}

// Takes parts until none is left; called with the lock held, returns with it held.
void WorkerPool::Work(std::unique_lock<std::mutex>& lock) {
    const auto* job = job_;
    while (next_ < parts_) {
        const int part = next_++;
        lock.unlock();
        (*job)(part);
        lock.lock();
        if (--unfinished_ == 0) done_.notify_all();
    }
}

void WorkerPool::Loop(int index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || (generation_ != seen && index < helpers_); });
        if (stop_) return;
        seen = generation_;
        Work(lock);
    }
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
    helpers_ = helpers;
    ++generation_;
    wake_.notify_all();
    Work(lock);
    done_.wait(lock, [&] { return unfinished_ == 0; });
    job_ = nullptr;
    parts_ = 0;
}

} // namespace engine
