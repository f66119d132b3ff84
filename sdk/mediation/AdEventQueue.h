#pragma once
// Timed delivery of ad events for the ad stand-ins: on the main thread during a frame (the
// default, as the engine plugins of ad SDKs deliver them), or on worker threads for stress tests.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <mutex>
#include <utility>

namespace engine {
class Clock;
class Worker;
}

namespace sdk {


/// Jobs due at a clock time. Post may be called from any thread. In main-thread mode Drain (called
/// by the owning stand-in's frame hook) runs every due job in due order, then posting order; jobs
/// posted by a running job with no delay run in the same drain. In worker mode jobs run on worker
/// threads after their delay, in no guaranteed order, except `mainOnly` jobs (they touch the
/// engine), which always wait for Drain.
class AdEventQueue {
public:
    /// The clock is not owned and must outlive the queue. `name` prefixes the error line written
    /// when an event handler throws (the exception is contained there, as the platform does).
    AdEventQueue(engine::Clock& clock, std::string name);
    ~AdEventQueue();
    AdEventQueue(const AdEventQueue&) = delete;
    AdEventQueue& operator=(const AdEventQueue&) = delete;

    void SetDeliverOnWorker(bool on);

    void Post(long long delayMs, std::function<void()> job, bool mainOnly = false);
    /// Runs due main-thread jobs. Returns how many ran.
    int Drain();
    /// Jobs waiting for Drain.
    size_t Pending() const;
    /// Drops every waiting job (the stand-in is being reset).
    void Clear();
    /// Joins the worker threads (their pending jobs are dropped); call before the state the jobs
    /// capture goes away. Later posts go to the main-thread list.
    void Stop();

private:
    void RunGuarded(const std::function<void()>& job) const;

    engine::Clock& clock_;
    bool onWorker_ = false;
    mutable std::mutex mutex_;
    std::multimap<std::pair<long long, long long>, std::function<void()>> jobs_;
    long long seq_ = 0;
    std::unique_ptr<engine::Worker> workers_;
    std::string name_;
};

} // namespace sdk
