/*
 * Checks that jobs handed to the static MainThreadQueue::AddJob run on frames of the main thread,
 * once each and in order. Jobs wait in storage that does not depend on a queue component, and a
 * live component drains them during a frame. The tests cover parallel producers, a throwing job,
 * and jobs added while no component exists.
 */
#include "support/SceneHarness.h"

#include "framework/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testing_support::SceneHarness;
using ZOLT::MainThreadQueue;

namespace {

TEST(MainThreadQueueConcurrency, JobsFromEightThreadsRunExactlyOnceWhileTheMainThreadDrains) {
    SceneHarness h;
    h.Create("Queue")->AddComponent<MainThreadQueue>();
    h.Frame();
    constexpr int kThreads = 8, kJobs = 2000;
    std::vector<int> runs(kThreads * kJobs, 0);  // touched on the main thread only
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            // Each job owns one slot: job 5 of thread 3 has index 3 * 2000 + 5 = 6005. The index
            // is captured by value because j changes before the job runs.
            for (int j = 0; j < kJobs; ++j) MainThreadQueue::AddJob([&runs, i = t * kJobs + j] { ++runs[i]; });
            // Counted after the thread's last AddJob, so once the total reaches eight nothing more
            // will be added.
            finished.fetch_add(1);
        });
    while (finished.load() < kThreads) h.Frame();
    for (auto& p : producers) p.join();
    // Jobs added after the last drain of the loop are still pending; this frame runs them.
    h.Frame();
    for (int i = 0; i < kThreads * kJobs; ++i) ASSERT_EQ(runs[i], 1) << "job " << i;
    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
}

TEST(MainThreadQueueTest, FailingJobIsLoggedAndLaterJobsOfTheDrainRun) {
    SceneHarness h;
    h.Create("Queue")->AddComponent<MainThreadQueue>();
    std::vector<int> order;
    MainThreadQueue::AddJob([&] { order.push_back(1); });
    MainThreadQueue::AddJob([] { throw std::runtime_error("job failed"); });
    MainThreadQueue::AddJob([&] {
        // The job before this one threw, yet this one runs and can add another that is handled
        // without a second frame.
        order.push_back(3);
        MainThreadQueue::AddJob([&] { order.push_back(4); });  // runs in the same drain
    });
    h.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(h.log.Count("==> Error on invoke some action on main thread!:std::runtime_error: job failed <==",
                          engine::LogLevel::Error),
              1);
}

TEST(MainThreadQueueTest, JobsAddedWithoutAQueueWaitForTheNextOne) {
    SceneHarness h;
    int ran = 0;
    MainThreadQueue::AddJob([&] { ++ran; });
    h.Frame();
    EXPECT_EQ(ran, 0);
    auto* q = h.Create("Queue");
    q->AddComponent<MainThreadQueue>();
    h.Frame();
    EXPECT_EQ(ran, 1);
    engine::Destroy(q);
    // The frame lets the destruction take effect, so the next job is added with no queue to run it
    // and has to wait for Queue2.
    h.Frame();
    MainThreadQueue::AddJob([&] { ++ran; });
    h.Frame();
    EXPECT_EQ(ran, 1);
    h.Create("Queue2")->AddComponent<MainThreadQueue>();
    h.Frame();
    EXPECT_EQ(ran, 2);
}

} // namespace
