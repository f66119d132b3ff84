/*
 * Sets up an engine on a manual clock with its own data folder, and steps it. Every stepping
 * method ends in Frame, whose order matters: the clock moves, workers finish what that made due,
 * and only then does the engine run its frame and see their results.
 */
#include "support/SceneHarness.h"

#include "engine/core/Worker.h"
#include "engine/prefs/PlayerPrefs.h"

#include <cstdlib>
#include <filesystem>

namespace testing_support {

namespace {
std::string MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tiltandsip-test-XXXXXX").string();
    if (char* d = mkdtemp(tmpl.data())) return d;
    return std::filesystem::temp_directory_path().string();
}

struct QuietStderr {
    QuietStderr() {
        if (!std::getenv("TS_TEST_VERBOSE")) engine::Log::SetStderr(false);
    }
};
} // namespace

SceneHarness::SceneHarness(double frame) : engine(clock, &app), frameSeconds(frame), dataDir_(MakeTempDir()) {
    // A function-local static, so the environment is consulted once per process, at the first
    // harness.
    static QuietStderr quiet;
    app.SetPersistentDataPath(dataDir_);
    // Every scenario starts with an empty preference store, even when a whole test binary runs
    // in one process.
    engine::PlayerPrefs::Close();
}

SceneHarness::~SceneHarness() {
    engine::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void SceneHarness::SettleWorkers() { engine::Worker::WaitAllIdle(clock); }

void SceneHarness::Frame(double seconds) {
    clock.AdvanceSeconds(seconds < 0 ? frameSeconds : seconds);
    SettleWorkers();
    engine.Frame();
}

void SceneHarness::RunFrames(int n, double seconds) {
    for (int i = 0; i < n; ++i) Frame(seconds);
}

void SceneHarness::RunSeconds(double seconds) {
    // Rounds to the nearest frame: 2.0 s at 1/60 s gives 120, even if the division lands just
    // below it.
    int n = static_cast<int>(seconds / frameSeconds + 0.5);
    RunFrames(n);
}

void SceneHarness::Jump(double seconds) { Frame(seconds); }

} // namespace testing_support
