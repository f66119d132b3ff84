#pragma once
// A UI element showing a sprite (or a plain colour without one).
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Sprite;

/// Draws `sprite` stretched over its rectangle, tinted by the colour; without a sprite it fills
/// the rectangle with the colour. `preserveAspect` letterboxes the sprite inside the rectangle.
/// Switch it off with SetEnabled(false): it then neither draws nor takes the pointer.
class Image : public Graphic {
    ENGINE_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;

    /// Resizes the rectangle to the sprite's size in pixels (its rectangle in the texture,
    /// scaled by 100 / pixels per unit, so a sprite of 100 pixels per unit keeps its pixel size).
    /// Without a sprite nothing changes.
    void SetNativeSize();

    void Draw(UIPainter& painter) override;
    /// An opaque sprite (or colour) at full alpha, unturned, over the whole screen.
    bool CoversScreen(glm::vec2 screen) const override;

private:
    // Where the sprite lands on the screen, letterboxed when it preserves its aspect.
    UIPainter::Corners SpriteCorners() const;
};

} // namespace engine
