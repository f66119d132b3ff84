#pragma once
// Builds a scene in code and runs it frame by frame on a manual clock, capturing the log, so a
// test reads like a scenario:
//   SceneHarness h;
//   auto* g = h.Create("Player");
//   g->AddComponent<Mover>();
//   h.RunSeconds(2.0);
//   EXPECT_TRUE(h.log.Contains("arrived"));
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"

#include <string>

namespace testing_support {

class SceneHarness {
public:
    /// `frameSeconds` is the default frame length (1/60 s).
    explicit SceneHarness(double frameSeconds = 1.0 / 60.0);
    ~SceneHarness();

    engine::Scene& scene() { return engine.scene(); }
    engine::GameObject* Create(const std::string& name, engine::Transform* parent = nullptr) {
        return engine.scene().CreateGameObject(name, parent);
    }

    /// Advances the clock by one frame, lets every worker finish what has come due, runs a frame.
    void Frame(double seconds = -1);
    void RunFrames(int n, double seconds = -1);
    /// Runs frames of the default length until `seconds` have passed.
    void RunSeconds(double seconds);
    /// Moves the clock by `seconds` in one jump, then runs one frame.
    void Jump(double seconds);
    /// Lets workers finish what has come due without running a frame.
    void SettleWorkers();

    /// The preference store is a fresh in-memory one for each harness; a test that needs the
    /// file opens it with engine::PlayerPrefs::OpenInFolder(DataDir()).
    /// A fresh folder for this harness (the app's persistent data path), removed afterwards.
    const std::string& DataDir() const { return dataDir_; }

    engine::ManualClock clock;
    engine::Application app;
    engine::LogCapture log;
    engine::Engine engine;
    double frameSeconds;

private:
    std::string dataDir_;
};

} // namespace testing_support
