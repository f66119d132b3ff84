// Engine demo: a small scene run on the real clock for a few seconds, printing what happens.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RealClock.h"
#include "engine/core/Task.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class Spinner : public engine::Component {
    ENGINE_COMPONENT(Spinner)
    void Start() override { engine::Log::Info("Spinner started on " + gameObject().name); }
    void Update() override {
        transform().SetLocalEulerAngles({0, 0, static_cast<float>(engine::Time::TimeSinceStart() * 90.0)});
    }
};

class Announcer : public engine::Component {
    ENGINE_COMPONENT(Announcer)
    void Start() override { StartCoroutine(Tick()); }
    engine::Routine Tick() {
        for (int i = 1; i <= 3; ++i) {
            co_await engine::WaitForSeconds(1.0);
            engine::Log::Info("tick " + std::to_string(i) + " at frame " + std::to_string(engine::Time::FrameCount()));
        }
    }
};

engine::Task<> Later() {
    co_await engine::Delay(500);
    engine::Log::Info("an asynchronous delay of 500 ms has passed");
}

} // namespace

int main() {
    engine::RealClock clock;
    engine::Engine eng(clock);
    auto* cup = eng.scene().CreateGameObject("Cup");
    cup->AddComponent<Spinner>();
    cup->AddComponent<Announcer>();
    Later();
    const auto frame = std::chrono::milliseconds(1000 / 60);
    while (clock.Seconds() < 3.5) {
        eng.Frame();
        std::this_thread::sleep_for(frame);
    }
    std::printf("ran %lld frames; cup turned to %.0f degrees\n", eng.frameCount,
                cup->transform().LocalEulerAngles().z);
    return 0;
}
