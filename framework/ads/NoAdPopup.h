#pragma once
// The popup that says no ad is available, shown when a full-screen ad asked for with showNoAds
// is not loaded.
#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace ZOLT {

/// Sits on the popup's root object (inactive until the mediator activates it). Its OK button
/// deactivates the popup again. Build() makes the standard one under a UI parent.
class NoAdPopup : public engine::Component {
    ENGINE_COMPONENT(NoAdPopup)
public:
    /// The OK button's action.
    void Close();
    unsigned FrameCalls() const override { return 0; }

    /// A full-screen dimmed panel with "No ad available right now" and an OK button, created
    /// inactive under `parent` (a canvas or one of its children). Returns its root object.
    static engine::GameObject* Build(engine::Transform* parent);
};

} // namespace ZOLT
