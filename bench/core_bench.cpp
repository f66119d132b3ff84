// Frame-loop and main-thread-queue costs.
//   BM_FrameLoop/10000: one frame over 10,000 live components with an empty Update;
//     the "ns_per_component" counter is the figure to watch (target: at most 20).
//   BM_MainThreadQueue: 4 producer threads × 250,000 jobs drained by the main thread;
//     "jobs_per_second" (target: at least 5 million), every job counted.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "framework/core/MainThreadQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

struct Empty : engine::Component {
    ENGINE_COMPONENT(Empty)
    void Update() override {}
    // Requests the Update call; with 0 here the benchmark would not measure the per-component
    // call.
    unsigned FrameCalls() const override { return kUpdate; }
};

void BM_FrameLoop(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::ManualClock clock;
    engine::Engine eng(clock);
    const int n = static_cast<int>(state.range(0));
    // Ten components go on each object, so 10,000 makes 1,000 objects. The argument should be a
    // multiple of 10, since the counter below divides by n itself.
    for (int i = 0; i < n / 10; ++i) {
        auto* g = eng.scene().CreateGameObject("g");
        for (int k = 0; k < 10; ++k) g->AddComponent<Empty>();
    }
    // An untimed first frame keeps the start-up of the objects out of the measurement.
    eng.Frame();
    for (auto _ : state) {
        clock.Advance(std::chrono::milliseconds(8));
        eng.Frame();
    }
    // The inverted rate is elapsed time divided by iterations times n, in seconds: a 100 µs frame
    // over 10,000 components gives 10 ns, printed with an n suffix.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MainThreadQueue(benchmark::State& state) {
    constexpr int kProducers = 4, kJobs = 250000;
    long long total = 0;
    for (auto _ : state) {
        // A plain integer is enough because the jobs run inside Drain on this thread; producers
        // only queue them. The jobs refer to it, so all must have run before the iteration ends.
        long long ran = 0;
        std::atomic<int> done{0};
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&] {
                for (int j = 0; j < kJobs; ++j) ZOLT::MainThreadQueue::AddJob([&ran] { ++ran; });
                // Counted after the producer's last AddJob, so a total of 4 means everything is
                // queued.
                done.fetch_add(1);
            });
        while (done.load() < kProducers) ZOLT::MainThreadQueue::Drain();
        for (auto& t : producers) t.join();
        // Jobs queued between the loop's last Drain and its final check are still waiting and are
        // run here.
        ZOLT::MainThreadQueue::Drain();
        // Each iteration must run exactly 4 × 250,000 = 1,000,000 jobs.
        if (ran != kProducers * kJobs) state.SkipWithError("jobs lost");
        total += ran;
    }
    state.counters["jobs_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainThreadQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
