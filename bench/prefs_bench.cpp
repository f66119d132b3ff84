// Cost of a preference write: each one is a committed, fully synced SQLite transaction.
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <unistd.h>

namespace {

std::string FreshStore(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    auto dir = base / fmt::format("prefs-bench-{}", getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return (dir / "prefs.db").string();
}

/// One write on a store file in `base` (µs per write).
void WriteOnFile(benchmark::State& state, const std::filesystem::path& base) {
    const std::string path = FreshStore(base);
    engine::PlayerPrefs::Open(path);
    int i = 0;
    for (auto _ : state) {
        engine::PlayerPrefs::SetInt(fmt::format("key{}", i % 64), i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    engine::PlayerPrefs::Close();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

/// One write on a store file on disk.
void BM_PrefsWriteFile(benchmark::State& state) { WriteOnFile(state, std::filesystem::temp_directory_path()); }
BENCHMARK(BM_PrefsWriteFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The same write on a memory-backed file system: SQLite's own cost without the disk's sync.
void BM_PrefsWriteShm(benchmark::State& state) { WriteOnFile(state, "/dev/shm"); }
BENCHMARK(BM_PrefsWriteShm)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// A burst of 1,000 writes of ID lists growing like the unlock lists do (writes per second).
void BM_PrefsBurst1000File(benchmark::State& state) {
    const std::string path = FreshStore();
    engine::PlayerPrefs::Open(path);
    for (auto _ : state) {
        std::string list;
        for (int i = 0; i < 1000; ++i) {
            if (!list.empty()) list += ',';
            list += std::to_string(i % 40);
            if (list.size() > 120) list.clear();
            engine::PlayerPrefs::SetString(i % 2 ? "CUP" : "TOPING", list);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    engine::PlayerPrefs::Close();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_PrefsBurst1000File)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Baseline: the same write on the in-memory store (no file, no sync).
void BM_PrefsWriteMemory(benchmark::State& state) {
    engine::PlayerPrefs::Close();
    int i = 0;
    for (auto _ : state) {
        engine::PlayerPrefs::SetInt(fmt::format("key{}", i % 64), i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    engine::PlayerPrefs::Close();
}
BENCHMARK(BM_PrefsWriteMemory)->Unit(benchmark::kMicrosecond);

/// A read, answered from memory whatever backs the store.
void BM_PrefsRead(benchmark::State& state) {
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::SetString("CUP", "1,2,3,4,5");
    for (auto _ : state) benchmark::DoNotOptimize(engine::PlayerPrefs::GetString("CUP"));
    engine::PlayerPrefs::Close();
}
BENCHMARK(BM_PrefsRead);

} // namespace

BENCHMARK_MAIN();
