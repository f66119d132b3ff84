// Every parser of outside input on inputs of 1 MiB, through the fuzz targets' entry points: a
// wide document (thousands of catalogue-like entries, script lines or tags) and one nested as
// deep as the bytes allow. Each must stay well under a second.
#include "fuzz/FuzzTargets.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMiB = 1u << 20;

std::string Wide(const std::string& target) {
    std::string out;
    if (target == "script") {
        for (int i = 0; out.size() < kMiB - 32; ++i) out += std::to_string(i / 10) + "." + std::to_string(i % 10) + " tap 10,20\n";
    } else if (target == "richtext") {
        while (out.size() < kMiB - 64) out += "<color=red>x<color=#00FF00>y</color></color>";
    } else {
        out = "[";
        for (int i = 0; out.size() < kMiB - 200; ++i)
            out += (i ? "," : "") + std::string(R"({"name": "t)") + std::to_string(i) +
                   R"(", "ID": )" + std::to_string(i) + R"(, "shape": "box", "size": 0.5, "sprite": "x"})";
        out += "]";
    }
    return out;
}

std::string Deep() { return std::string(kMiB / 2, '[') + std::string(kMiB / 2, ']'); }

void BM_Parser(benchmark::State& state, const fuzz::FuzzTarget* target, bool deep) {
    const std::string input = deep ? Deep() : Wide(target->name);
    for (auto _ : state) target->run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

const bool registered = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (const auto& t : fuzz::Targets())
        for (bool deep : {false, true})
            benchmark::RegisterBenchmark((std::string(t.name) + (deep ? "/deep_1MiB" : "/wide_1MiB")).c_str(), BM_Parser, &t, deep)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
