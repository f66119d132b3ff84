#pragma once
// A part of a texture with the placement rules to draw it in the world or in the UI.
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

/// An asset, shared through std::shared_ptr (SpriteRenderer::sprite, UI images, the resource
/// cache). Immutable once made except for its name. The sprite's world size is its rectangle
/// in pixels divided by pixelsPerUnit; the pivot is the point the transform's position sits on.
class Sprite {
public:
    /// `rect` in texture pixels with origin at the texture's lower-left corner; `pivot`
    /// normalised (0,0 = lower-left, 0.5,0.5 = centre). A null texture gives the placeholder.
    /// The rectangle is clamped into the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          std::string name = {});
    /// The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.0f,
                                          std::string name = {});
    /// The magenta sprite drawn for an image that is missing or broken (one world unit square).
    static std::shared_ptr<Sprite> Placeholder();

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    /// Normalised pivot.
    glm::vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// Size in world units (rect size / pixelsPerUnit).
    glm::vec2 WorldSize() const { return rect_.size() / pixelsPerUnit_; }
    /// Texture coordinates (0..1, v down as SDL samples) of the lower-left and upper-right corners.
    glm::vec2 UvMin() const;
    glm::vec2 UvMax() const;

    /// The asset name (file name without extension for loaded sprites).
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    bool IsPlaceholder() const { return texture_ && texture_->IsPlaceholder(); }

private:
    Sprite() = default;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    glm::vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    std::string name_;
};

} // namespace engine
