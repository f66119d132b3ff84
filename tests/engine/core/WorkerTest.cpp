/*
 * Checks delayed jobs and a failing job on a Worker, waiting until the workers are idle before
 * reading results.
 */
#include "support/SceneHarness.h"

#include "engine/core/Worker.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace engine;

namespace {

TEST(WorkerConcurrency, JobsRunWhenTheManualClockPassesTheirDelay) {
    ManualClock clock;
    Worker worker(clock, "test");
    std::atomic<int> ran{0};
    worker.PostMs(3500, [&] { ran = 1; });
    // Makes the order visible: 0 * 10 + 2 gives 2, then the later job overwrites it with 1. The
    // reverse order would give 12.
    worker.PostMs(100, [&] { ran = ran * 10 + 2; });
    clock.AdvanceSeconds(1.0);
    ASSERT_TRUE(Worker::WaitAllIdle(clock));
    EXPECT_EQ(ran.load(), 2);
    clock.AdvanceSeconds(2.4);
    ASSERT_TRUE(Worker::WaitAllIdle(clock));
    EXPECT_EQ(ran.load(), 2);
    // 3.4 s have passed; this reaches 3.5 s.
    clock.AdvanceSeconds(0.1);
    ASSERT_TRUE(Worker::WaitAllIdle(clock));
    EXPECT_EQ(ran.load(), 1);
}

TEST(WorkerConcurrency, FailingJobIsLoggedAndTheWorkerGoesOn) {
    testing_support::SceneHarness h;
    Worker worker(h.clock, "test");
    std::atomic<bool> second{false};
    worker.PostMs(0, [] { throw std::runtime_error("worker boom"); });
    worker.PostMs(0, [&] { second = true; });
    h.SettleWorkers();
    EXPECT_TRUE(second.load());
    EXPECT_TRUE(h.log.Contains("worker boom"));
}

} // namespace
