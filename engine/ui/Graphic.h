#pragma once
// Base of the UI elements that draw something and can be hit by the pointer.
#include "engine/core/Component.h"
#include "engine/ui/UIPainter.h"

#include <glm/glm.hpp>

namespace engine {

class Canvas;
class RectTransform;

/// A Graphic fills its object's RectTransform. It is drawn while it is enabled and its object
/// active, in hierarchy order under its canvas (later siblings on top). The pointer hits it when
/// `raycastTarget` is set, whatever its colour. The colour drawn is `color` multiplied by the
/// tint a Button or Slider sets on its target graphic (pressed, disabled).
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    /// The RectTransform beside it (nullptr when the object has none: nothing is drawn or hit).
    RectTransform* rectTransform() const;
    /// The nearest canvas above (or on) its object.
    Canvas* canvas() const;

    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 t) { tint_ = t; }
    /// color × tint.
    glm::vec4 DrawColor() const { return color * tint_; }

    /// Draws the element; called by the UI system in draw order.
    virtual void Draw(UIPainter& painter) = 0;
    /// Whether what Draw paints is opaque over the whole screen of `screen` pixels, so that
    /// nothing drawn before it can be seen (the UI system then skips those). False unless a
    /// kind of element says otherwise.
    virtual bool CoversScreen(glm::vec2 screen) const {
        (void)screen;
        return false;
    }

    unsigned FrameCalls() const override { return 0; }

protected:
    /// The RectTransform's corners in screen pixels, or false when there is none.
    bool ScreenCorners(UIPainter::Corners& out) const;

private:
    glm::vec4 tint_{1.0f};
};

} // namespace engine
