#pragma once
// A control that runs its click listeners when pressed and released on it.
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

/// onClick runs when the pointer is pressed and released over the button (or a child without
/// handlers of its own) while the button is interactable, unless the press turned into a drag of
/// something else (a scroll view around it). Listeners are added with onClick.AddListener and
/// removed with onClick.RemoveListener(id) or RemoveAllListeners.
class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    /// Clicks from code (keyboard, tests): runs onClick when interactable; answers whether it ran.
    bool Press();
};

} // namespace engine
