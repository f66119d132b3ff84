#pragma once
// Base of the controls the player presses (Button, Slider): interactable flag and tinting.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

#include <glm/glm.hpp>

namespace engine {

/// Tints its target graphic (by default the first Graphic on its object): `normalColor`
/// normally, `pressedColor` while pressed, `disabledColor` while not interactable. A control
/// that is not interactable or not active and enabled does not respond to the pointer.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Interactable, enabled and active.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    bool IsPressed() const { return pressed_; }
    /// The tint for the current state.
    glm::vec4 CurrentTint() const;
    /// Sets the tint on the target graphic.
    void ApplyTint();
    /// Brings the look up to date (tint; a slider's fill and handle). The UI calls it every
    /// frame before the layout and the drawing.
    virtual void RefreshVisuals() { ApplyTint(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void Awake() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    bool pressed_ = false;
};

} // namespace engine
