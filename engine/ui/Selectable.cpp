/*
 * Keeps a pressed flag from pointer events and shows the control's state as a tint on its target
 * graphic, applied again on each change.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"

namespace engine {

glm::vec4 Selectable::CurrentTint() const {
    if (!interactable) return disabledColor;
    if (pressed_) return pressedColor;
    return normalColor;
}

void Selectable::ApplyTint() {
    if (Graphic* g = targetGraphic.Get()) g->SetTint(CurrentTint());
}

void Selectable::Awake() {
    if (!targetGraphic && HasOwner()) targetGraphic = gameObject().GetComponent<Graphic>();
    ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

// Has no interactable check, so a control switched off during a press is still released.
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Selectable::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

} // namespace engine
