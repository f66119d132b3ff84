#pragma once
// Lays out the play screen's row of valves so that every valve pours into the cup and none
// stands in a stream's way or on another control.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace game {

/// Keeps the valves at one size in the world (the cup's width is fixed in the world, its size on
/// the canvas is not) and spaces them by their number: one pours down the middle, two at
/// +-1.05, three at 0 and +-2.3, four at +-0.79 and +-2.37 world units, so that every stream
/// falls inside the rim (at +-2.8) and clear of the level gauges' rays (at +-1.85). The row's
/// vertical place is set by whoever builds it; this changes only its scale and spacing.
class ValveRowLayout : public engine::Component {
    ENGINE_COMPONENT(ValveRowLayout)
public:
    engine::Ref<engine::Camera> camera;                          ///< the play view
    engine::Ref<engine::Canvas> canvas;                          ///< the canvas the row is on
    engine::Ref<engine::HorizontalOrVerticalLayoutGroup> row;    ///< the row's layout group
    float valveWidth = 128.0f;       ///< a valve's width in the row's own units
    /// The row's own units per world unit: its scale follows the canvas so this stays true.
    float unitsPerWorld = 1080.0f / 12.6f;

    /// World distance between the centres of neighbouring valves for `valves` valves.
    static float PitchFor(int valves);

    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }
    unsigned FrameCalls() const override { return kLateUpdate; }

    /// Sets the row's scale and spacing for the valves now active in it. Called every frame, and
    /// by whoever changes the valves and needs them in place before the frame ends.
    void Apply();
};

} // namespace game
