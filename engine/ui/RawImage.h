#pragma once
// A UI element showing a whole texture (a camera picture, an ad image).
#include "engine/ui/Graphic.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine {

class Texture;

/// Draws `texture` (the part given by `uvRect`, normalised, origin lower-left) over its
/// rectangle, tinted by the colour. Without a texture it fills the rectangle with the colour.
class RawImage : public Graphic {
    ENGINE_COMPONENT(RawImage)
public:
    std::shared_ptr<Texture> texture;
    /// x, y, width, height in 0..1 of the texture.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    /// Resizes the rectangle to the texture's size in pixels. Without a texture nothing changes.
    void SetNativeSize();

    void Draw(UIPainter& painter) override;
};

} // namespace engine
