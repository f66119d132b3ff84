// Wall time per frame of the whole game, headless on the virtual clock, played by a script for
// 60 s: the loading, the home screen, the drink menu, a drink poured with its valve held,
// toppings, the finish, drunk upside down, the shake, the refill after a rewarded ad, finished
// and drunk again — at 540×960 and at a phone's 1080×2400 on the CPU backend, on one core (the
// game and every thread it starts held to the first CPU the process may use) and on the N cores
// it may use (its affinity: run under `taskset -c 0-3` for four). One run per case; counters give
// the frame times' p50, p99 and maximum, the frame of the maximum, the first frame, which starts
// every object of the scene, and the start-up: from making the app to the end of the first frame.
#include "app/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRuntime.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"
#include "tests/support/ScriptedDrink.h"

#include "engine/render/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// The ads' close control is at the same place of every screen size (AdOverlay::CloseRect).
std::string Script(int w, int h) {
    const float u = static_cast<float>(w) / 360.0f;
    const std::string close = fmt::format("{},{}", static_cast<int>(w - 36 * u), static_cast<int>(h - 32 * u));
    return test_support::ScriptedDrink(close) + fmt::format(R"(43    tap   {0}
44    tap   "Finish"
49    tilt  180 0.5
53.5  tilt  0
56    shake 0.5
58    tilt  180 0.5
)",
                                                            close);
}

// Holds the calling thread, and the threads it starts, to the first CPU it may use, until it goes.
class OneCore {
public:
    OneCore() {
        CPU_ZERO(&before_);
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &before_)) {
                CPU_SET(c, &one);
                break;
            }
        held_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCore() {
        if (held_) sched_setaffinity(0, sizeof before_, &before_);
    }
    bool Held() const { return held_; }

private:
    cpu_set_t before_;
    bool held_ = false;
};

void BM_ScriptedDrink(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiltandsip-game-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::ofstream(dir / "script.txt") << Script(w, h);
    std::vector<double> ms;
    long long slowest = 0;
    double startup = 0.0;
    const bool oneCore = state.range(2) == 1;
    // The pool is made before the core is held, so that it is sized from the whole affinity.
    const int cores = oneCore ? 1 : engine::WorkerPool::SharedWorkers(engine::WorkerPool::Cores()) + 1;
    (void)engine::WorkerPool::Shared();
    for (auto _ : state) {
        std::optional<OneCore> held;
        if (oneCore) held.emplace();
        const auto start = std::chrono::steady_clock::now();
        engine::AppShellOptions o;
        o.headless = true;
        o.virtualClock = true;
        o.width = w;
        o.height = h;
        o.renderThreads = static_cast<int>(state.range(2));
        o.dataDir = (dir / "data").string();
        o.maxSeconds = 60;
        engine::Log::SetStderr(false);
        engine::AppShell shell(o);
        if (!shell.Init()) {
            state.SkipWithError("the app shell did not start");
            break;
        }
        sdk::ServicesConfig::SetClock(&shell.clock());
        sdk::ServicesConfig::SetDataDir(shell.app().PersistentDataPath());
        {
            engine::UIRuntime input(shell.engine(), shell.clock(), (dir / "script.txt").string());
            app::BuildGameScene(shell);
            for (;;) {
                const auto t0 = std::chrono::steady_clock::now();
                const bool more = shell.RunFrame();
                const auto t1 = std::chrono::steady_clock::now();
                ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                if (ms.size() == 1) startup = std::chrono::duration<double>(t1 - start).count();
                if (!more) break;
            }
            state.SetLabel(fmt::format("{} {} thread(s) on {}", engine::RenderBackendName(shell.renderer().Backend()),
                                       shell.renderer().Threads(),
                                       oneCore ? (held && held->Held() ? "1 core" : "1 core (not held)")
                                               : fmt::format("{} cores", cores)));
        }
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(nullptr);
    }
    std::filesystem::remove_all(dir);
    if (ms.empty()) return;
    slowest = std::max_element(ms.begin(), ms.end()) - ms.begin();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) { return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = sorted.back();
    state.counters["max_at_frame"] = static_cast<double>(slowest);
    state.counters["first_frame_ms"] = ms.front();
    state.counters["startup_s"] = startup;
    state.counters["cores"] = cores;
    // The first frame starts every object of the scene; the slowest of the others.
    if (ms.size() > 1) {
        const auto rest = std::max_element(ms.begin() + 1, ms.end());
        state.counters["max_after_first_ms"] = *rest;
        state.counters["its_frame"] = static_cast<double>(rest - ms.begin());
    }
}
BENCHMARK(BM_ScriptedDrink)
    ->ArgNames({"w", "h", "threads"})
    ->Args({540, 960, 1})
    ->Args({1080, 2400, 1})
    ->Args({1080, 2400, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
