#pragma once
// The play screen on the scene harness with the real physics, liquid, tweens and UI, the real
// remote configuration and analytics stand-ins, and a recording ad mediator. A test sets the
// remote values it needs, calls Start(), then plays: frames, pointer, tilt.
#include "support/SceneHarness.h"
#include "game/support/FakeMediator.h"

#include "engine/input/InputBackend.h"
#include "game/scene/PlayScene.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace engine {
class PhysicsWorld;
class TweenSystem;
class UISystem;
class AudioSystem;
class LiquidWorld;
}

namespace testing_support {

/// Input whose device and pointer the test sets directly.
class TestInput : public engine::InputBackend {
public:
    void SetAcceleration(glm::vec3 a) { state_.SetAcceleration(a); }
    void Press(glm::vec2 screen) { state_.MouseButton(0, true, screen); }
    void Release(glm::vec2 screen) { state_.MouseButton(0, false, screen); }
};

class PlayFixture : public ::testing::Test {
protected:
    PlayFixture();
    ~PlayFixture() override;

    /// Remote-configuration values the services hand out (key -> text).
    std::map<std::string, std::string> remote;
    /// Builds the services and the play screen, then runs frames until the remote values are in.
    void Start();
    /// Quits and starts again: a new game scene on the same preference store and services file,
    /// fetching `remote` as it stands now.
    void Restart();
    /// Marks the loading screen as done (the game registers for its end).
    void LoadingDone();

    /// Frames of 0.02 s (one physics step each) until `seconds` have passed.
    void Run(double seconds) { h.RunSeconds(seconds); }
    /// Long stretches where nothing happens to the frame: frames of 0.25 s (whole seconds only).
    void Idle(int seconds) { h.RunFrames(seconds * 4, 0.25); }
    /// Every "session_play_data" event sent so far, one JSON object per line of analytics.jsonl.
    std::vector<std::string> AnalyticsLines(const std::string& event) const;

    SceneHarness h{0.02};
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::TweenSystem> tweens;
    std::unique_ptr<engine::UISystem> ui;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::LiquidWorld> liquid;
    TestInput input;
    FakeMediator* ads = nullptr;
    game::PlayScene play;
    game::GameManager* gm = nullptr;
    engine::GameObject* ratePopup = nullptr;   ///< the rating popup: active while it asks

private:
    void BuildScene();
    void WriteRemoteValues() const;
};

} // namespace testing_support
