/*
 * Builds sprites whose rectangle lies inside their texture and whose texture is replaced by the
 * placeholder when null. The shorter Create and Placeholder both go through the full Create, so
 * its clamping and defaults hold for them too. The UV methods then turn the stored pixel rectangle
 * into texture coordinates.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot,
                                       float pixelsPerUnit, std::string name) {
    auto s = std::shared_ptr<Sprite>(new Sprite());
    s->texture_ = texture ? std::move(texture) : Texture::Placeholder();
    const float tw = static_cast<float>(s->texture_->width()), th = static_cast<float>(s->texture_->height());
    // The origin is clamped first, so the room left for the size is not negative. On a 64 pixel
    // wide texture, x 50 with width 30 becomes width 14.
    rect.x = std::clamp(rect.x, 0.0f, tw);
    rect.y = std::clamp(rect.y, 0.0f, th);
    rect.width = std::clamp(rect.width, 0.0f, tw - rect.x);
    rect.height = std::clamp(rect.height, 0.0f, th - rect.y);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->name_ = name.empty() ? s->texture_->name() : std::move(name);
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit, std::string name) {
    if (!texture) texture = Texture::Placeholder();
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Placeholder() {
    static std::shared_ptr<Sprite> placeholder = Create(Texture::Placeholder(), 8.0f, "placeholder");
    return placeholder;
}

glm::vec2 Sprite::UvMin() const {
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    // Rectangles count y upwards but v runs down, hence the subtraction: y 0 gives v 1.
    return {rect_.x / tw, 1.0f - rect_.y / th};
}

glm::vec2 Sprite::UvMax() const {
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    return {(rect_.x + rect_.width) / tw, 1.0f - (rect_.y + rect_.height) / th};
}

} // namespace engine
