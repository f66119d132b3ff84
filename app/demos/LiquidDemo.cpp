#include "app/demos/LiquidDemo.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace app {
namespace {

constexpr float kPi = 3.14159265f;

// The reference cup: floor and two leaning walls.
const std::array<std::array<glm::vec2, 2>, 3> kCup = {{{{{-3, 0}, {3, 0}}}, {{{-3, 0}, {-3.5f, 10}}}, {{{3, 0}, {3.5f, 10}}}}};

/// Runs the demo's script: pour red, then orange, drop a topping, stop, tilt the world's gravity
/// until the cup has run out over its rim, and capture a picture every quarter second.
class LiquidDemoDirector : public engine::Component {
    ENGINE_COMPONENT(LiquidDemoDirector)
public:
    engine::Ref<engine::LiquidSpawner> spawner;
    engine::Ref<engine::GameObject> topping;
    engine::RenderSystem* render = nullptr;

    void Update() override {
        const double t = engine::Time::TimeSinceStart();
        auto* s = spawner.Get();
        if (!s) return;
        if (t >= 0.2 && t < 3.0 && !s->IsSpawning()) {
            s->SetFillColor({0.9f, 0.15f, 0.3f, 1.0f});
            s->SetStrokeColor({0.9f, 0.15f, 0.3f, 0.85f});
            s->StartSpawning();
        }
        if (t >= 3.0 && t < 6.0 && s->FillColor().g < 0.3f) {
            s->SetFillColor({1.0f, 0.6f, 0.1f, 1.0f});
            s->SetStrokeColor({1.0f, 0.6f, 0.1f, 0.85f});
        }
        if (t >= 6.0 && s->IsSpawning()) s->StopSpawning();
        if (t >= 4.0 && topping && !topping->ActiveSelf()) topping->SetActive(true);
        if (t >= 8.0) {
            // Turn the gravity from straight down to fully sideways over two seconds.
            const float a = static_cast<float>(std::min(1.0, (t - 8.0) / 2.0)) * (kPi / 2.0f);
            engine::Physics2D::SetGravity({9.81f * std::sin(a), -9.81f * std::cos(a)});
        }
        if (render && t >= nextShot_) {
            render->CaptureScreenshot(fmt::format("liquid_{:03d}.png", shot_++));
            nextShot_ += 0.25;
        }
    }

private:
    double nextShot_ = 0.0;
    int shot_ = 0;
};

glm::vec2 Screen(const engine::Camera& cam, engine::Renderer& r, glm::vec2 w) {
    return cam.WorldToScreen({w.x, w.y, 0}, static_cast<float>(r.Width()), static_cast<float>(r.Height()));
}

// A line of the world drawn as a quad `width` world units thick.
void Line(engine::Renderer& r, const engine::Camera& cam, glm::vec2 a, glm::vec2 b, float width, glm::vec4 c) {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    if (len <= 0.0f) return;
    glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    r.DrawQuad(nullptr, {Screen(cam, r, a - n), Screen(cam, r, b - n), Screen(cam, r, b + n), Screen(cam, r, a + n)}, c);
}

} // namespace

void BuildLiquidDemo(engine::AppShell& shell) {
    engine::Engine& eng = shell.engine();
    eng.Emplace<engine::PhysicsWorld>();   // owned by the engine, ended after its scene
    eng.Emplace<engine::LiquidWorld>();

    engine::Scene& scene = eng.scene();
    auto* camObj = scene.CreateGameObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().SetPosition({0.0f, 4.0f, -10.0f});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 9.0f;
    cam->backgroundColor = {0.93f, 0.95f, 0.98f, 1.0f};

    auto* cup = scene.CreateGameObject("Cup");
    for (const auto& e : kCup) cup->AddComponent<engine::EdgeCollider2D>()->points = {e[0], e[1]};

    // A light topping that floats on the liquid; it appears a little after the pour starts,
    // beside the stream.
    auto* topping = scene.CreateGameObject("Topping");
    topping->transform().SetPosition({1.2f, 9.0f, 0.0f});
    topping->SetActive(false);
    topping->AddComponent<engine::BoxCollider2D>()->size = {1.0f, 0.5f};
    topping->GetComponent<engine::BoxCollider2D>()->density = 0.4f;
    auto* rb = topping->AddComponent<engine::Rigidbody2D>();
    rb->useAutoMass = true;

    auto* spawnerObj = scene.CreateGameObject("Spawner");
    spawnerObj->transform().SetPosition({-0.5f, 11.0f, 0.0f});
    auto* spawner = spawnerObj->AddComponent<engine::LiquidSpawner>();
    // Four particles side by side at the liquid's rest spacing, 25 times a second: the flow of
    // the game's valve.
    spawner->amount = 4;
    spawner->rate = 25.0f;
    spawner->width = 0.8f;
    spawner->speed = 2.0f;

    auto* director = scene.CreateGameObject("Director")->AddComponent<LiquidDemoDirector>();
    director->spawner = spawner;
    director->topping = topping;
    director->render = &shell.renderSystem();

    // Cup walls over the liquid, and the topping as a turned box.
    engine::Ref<engine::GameObject> toppingRef(topping);
    shell.renderSystem().AddWorldDrawable(5, [toppingRef](engine::Renderer& r, const engine::Camera& view) {
        for (const auto& e : kCup) Line(r, view, e[0], e[1], 0.12f, {0.35f, 0.45f, 0.6f, 1.0f});
        engine::GameObject* t = toppingRef.Get();
        if (!t || !t->ActiveInHierarchy()) return;
        const glm::vec3 p = t->transform().Position();
        const float a = glm::roll(t->transform().Rotation());
        const glm::vec2 ax{std::cos(a) * 0.5f, std::sin(a) * 0.5f}, ay{-std::sin(a) * 0.25f, std::cos(a) * 0.25f};
        const glm::vec2 c{p.x, p.y};
        r.DrawQuad(nullptr,
                   {Screen(view, r, c - ax - ay), Screen(view, r, c + ax - ay), Screen(view, r, c + ax + ay),
                    Screen(view, r, c - ax + ay)},
                   {0.35f, 0.2f, 0.1f, 1.0f});
    });
}

} // namespace app
