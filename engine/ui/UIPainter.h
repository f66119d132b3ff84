#pragma once
// What a UI element needs to draw itself; the UI system implements it on the renderer.
#include <glm/glm.hpp>

#include <array>
#include <memory>

namespace engine {

class Texture;
struct TextRequest;
struct RenderedText;

/// Corners are screen pixels (origin lower-left, y up) in the order lower-left, lower-right,
/// upper-right, upper-left, so rotated and mirrored elements draw as they are placed. Colours
/// are r, g, b, a in 0..1 and multiply the texture. Drawing happens inside the current clip
/// rectangle (a RectMask2D or a scroll view's viewport).
class UIPainter {
public:
    using Corners = std::array<glm::vec2, 4>;
    virtual ~UIPainter() = default;
    /// `uvMin` and `uvMax` are the texture coordinates (v = 0 at the top of the texture) of
    /// the lower-left and upper-right corners. A null texture draws nothing.
    virtual void Textured(const Corners& corners, const std::shared_ptr<Texture>& texture, glm::vec2 uvMin,
                          glm::vec2 uvMax, glm::vec4 color) = 0;
    virtual void Filled(const Corners& corners, glm::vec4 color) = 0;
    /// The text rendered into a picture just large enough for it (lines aligned among
    /// themselves as the request says). nullptr or an empty picture when nothing can be drawn.
    /// Text labels keep the answer until they change.
    virtual std::shared_ptr<const RenderedText> RasterizeText(const TextRequest& request) = 0;
    /// Limits drawing to the screen rectangle (x, y, width, height) until PopClip; nested
    /// clips intersect.
    virtual void PushClip(glm::vec4 rect) = 0;
    virtual void PopClip() = 0;
};

} // namespace engine
