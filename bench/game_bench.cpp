// Wall time per frame of the whole game, headless on the virtual clock, played by a script: the
// loading, the home screen, the drink menu, a drink poured with its valve held, toppings and the
// finish — at a phone's 1080×2400 on the CPU backend, one thread and every core. One run per
// case; counters give the frame times' p50, p99 and maximum, and the frame of the maximum.
#include "app/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRuntime.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

const char* kScript = R"(5.4   tap   492,912
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 11
18.5  tap   "Topping 1"
19.1  tap   "Topping 3"
21    tap   "Finish"
)";

void BM_ScriptedDrink(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiltandsip-game-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << kScript;
    std::vector<double> ms;
    long long slowest = 0;
    for (auto _ : state) {
        engine::AppShellOptions o;
        o.headless = true;
        o.virtualClock = true;
        o.width = static_cast<int>(state.range(0));
        o.height = static_cast<int>(state.range(1));
        o.renderThreads = static_cast<int>(state.range(2));
        o.dataDir = (dir / "data").string();
        o.maxSeconds = 24;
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
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                if (!more) break;
            }
            state.SetLabel(engine::RenderBackendName(shell.renderer().Backend()) + std::string(" ") +
                           std::to_string(shell.renderer().Threads()) + " thread(s)");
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
