#pragma once
// Posting a stand-in's completion with the services file's latency convention.
#include "engine/core/Worker.h"

#include <functional>

namespace sdk {

/// Runs `job` on `worker` after `latencyMs` of clock time; a negative latency means the operation
/// never completes, so the job is dropped.
inline void PostAfter(engine::Worker& worker, long long latencyMs, std::function<void()> job) {
    if (latencyMs < 0) return;
    worker.PostMs(latencyMs, std::move(job));
}

} // namespace sdk
