#pragma once
// The buffet's pouring step: a line across the cup at the level where NEXT comes, and a pour
// quick enough to reach it in a few seconds in every cup.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

/// While the buffet's pouring step shows its valves, draws `line` across the cup at `level`
/// world units above the level gauges' own position (the height at which both gauges read the
/// level that brings the next control) and lets the spawner pour at `pourRate` emissions a
/// second; outside that step the line is hidden and the spawner keeps the rate it had.
class BuffetTargetLine : public engine::Component {
    ENGINE_COMPONENT(BuffetTargetLine)
public:
    engine::Ref<engine::SpriteRenderer> line;       ///< the dashed line, a world sprite
    engine::Ref<engine::LiquidSpawner> spawner;     ///< the scene's liquid spawner
    float level = 7.0f;                             ///< the gauges' reading that brings next
    float pourRate = 50.0f;                         ///< emissions a second while pouring here

    /// True while the line is up (the pouring step with its valves).
    bool Showing() const { return showing_; }

    void LateUpdate() override;
    unsigned FrameCalls() const override { return kLateUpdate; }

private:
    bool showing_ = false;
    float normalRate_ = 0.0f;
};

} // namespace game
