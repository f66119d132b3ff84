/*
 * Runs a water source in a scene harness and reads back the children it leaves under its own
 * transform. With spawning on and a template set, the child count grows by one per frame; with
 * spawning off, or with no template, it stays where it was. Each test builds its own harness and
 * source.
 */
#include "game/pouring/WaterSource.h"

#include "support/SceneHarness.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using game::WaterSource;

struct Drop : engine::Component {
    ENGINE_COMPONENT(Drop)
};

TEST(WaterSource, EachFrameWhileOnDropsATurnedCopyAtTheSourceAsItsChild) {
    testing_support::SceneHarness h;
    engine::GameObject* tmpl = h.engine.templates().CreateGameObject("drop");
    tmpl->AddComponent<Drop>();
    engine::GameObject* g = h.Create("Source");
    g->transform().SetPosition({1.5f, 4.0f, 0.0f});
    auto* src = g->AddComponent<WaterSource>();
    src->_waterPartical = tmpl;
    src->Seed(7);
    h.Frame();
    EXPECT_EQ(WaterSource::Instant(), src);
    EXPECT_FALSE(src->_isSpawning);
    EXPECT_EQ(g->transform().ChildCount(), 0);

    src->SpawWater(true);
    h.RunFrames(60);
    ASSERT_EQ(g->transform().ChildCount(), 60);
    std::set<int> angles;
    for (engine::Transform* c : g->transform().Children()) {
        EXPECT_NE(c->gameObject().GetComponent<Drop>(), nullptr);
        glm::vec3 p = c->Position();
        EXPECT_NEAR(p.x, 1.5f, 1e-4f);
        EXPECT_NEAR(p.y, 4.0f, 1e-4f);
        float z = glm::degrees(glm::roll(c->Rotation()));
        // Only a clearly negative angle is wrapped: -90 becomes 270 and fails the upper bound,
        // while rounding noise such as -0.001 stays and rounds to 0.
        if (z < -0.5f) z += 360.0f;
        EXPECT_NEAR(z, std::round(z), 1e-2f) << "whole degrees";
        EXPECT_GE(std::lround(z), 0);
        EXPECT_LE(std::lround(z), 89);
        angles.insert(static_cast<int>(std::lround(z)));
    }
    // Sixty draws from ninety whole degrees are bound to repeat some, so the bound is well below
    // 60.
    EXPECT_GT(angles.size(), 20u) << "angles are drawn, not fixed";

    src->SpawWater(false);
    h.RunFrames(10);
    EXPECT_EQ(g->transform().ChildCount(), 60);
}

TEST(WaterSource, WithoutATemplateItLogsOnceAndMakesNothing) {
    testing_support::SceneHarness h;
    engine::GameObject* g = h.Create("Source");
    auto* src = g->AddComponent<WaterSource>();
    src->SpawWater(true);
    h.RunFrames(5);
    EXPECT_EQ(g->transform().ChildCount(), 0);
    EXPECT_EQ(h.log.Count("no particle template", engine::LogLevel::Error), 1) << h.log.Text();
}

} // namespace
