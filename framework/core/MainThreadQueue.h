#pragma once
// Hands work finished on other threads back to the main thread.
#include "engine/core/Component.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace ZOLT {

/// A component placed in the scene; each frame it runs every queued job on the main thread, in
/// the order they were added, including jobs added while it drains. Any thread may add jobs.
///
/// Jobs are kept in one process-wide queue, so a job added before the component exists or after
/// it was destroyed is not lost: it runs in the first drain of the next queue component.
class MainThreadQueue : public engine::Component {
    ENGINE_COMPONENT(MainThreadQueue)
public:
    /// The instance; set at creation (the last one created wins). Read it on the main thread.
    static inline std::atomic<MainThreadQueue*> wkr{nullptr};

    /// Appends a job; any thread. The lock is held for the append only.
    static void AddJob(std::function<void()> job);
    /// Runs queued jobs until the queue is empty; errors of single jobs are logged and the
    /// drain goes on. Called by the component each frame; tests may call it directly.
    static void Drain();
    /// Jobs waiting (for tests and diagnostics).
    static size_t Pending();

    void Awake() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    static std::mutex& Lock();
    static std::deque<std::function<void()>>& jobs();
};

} // namespace ZOLT
