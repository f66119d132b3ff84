#pragma once
// A scene harness with a physics world, running one physics step per frame.
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

namespace physics_test {

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() { h.engine.AddSystem(&world); }
    ~PhysicsFixture() override { h.engine.RemoveSystem(&world); }

    engine::GameObject* Box(const std::string& name, glm::vec2 at, glm::vec2 size, bool dynamic) {
        auto* g = h.Create(name);
        g->transform().SetPosition({at.x, at.y, 0});
        g->AddComponent<engine::BoxCollider2D>()->size = size;
        if (dynamic) g->AddComponent<engine::Rigidbody2D>();
        return g;
    }
    glm::vec2 Pos(engine::GameObject* g) {
        glm::vec3 p = g->transform().Position();
        return {p.x, p.y};
    }
    void Steps(int n) { h.RunFrames(n); }

    // The world is declared after the harness so it goes first; the harness's engine forgets it.
    testing_support::SceneHarness h{0.02};
    engine::PhysicsWorld world;
};

} // namespace physics_test
