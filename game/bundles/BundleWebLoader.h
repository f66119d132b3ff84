#pragma once
// Puts a sprite from a downloaded asset bundle into the image it sits on.
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/bundles/WebLoader.h"

#include <memory>
#include <string>

namespace game {

/// Loads the sprite asset `assetName`; works on an object without an image too, then only
/// SpriteLoaded() shows the result.
class BundleWebLoader : public WebLoader {
    ENGINE_COMPONENT(BundleWebLoader)
public:
    BundleWebLoader();

    std::string bundleUrl;
    std::string assetName = "BundledObject";
    /// The image on the same object (may be empty), taken at creation.
    engine::Ref<engine::Image> _currentImage;

    /// The downloaded sprite, null until loaded.
    const std::shared_ptr<engine::Sprite>& SpriteLoaded() const { return _spriteLoaded; }

    void Awake() override;
    engine::Routine LoadBundle() override;

private:
    void Apply(engine::AssetBundle& bundle);
    std::shared_ptr<engine::Sprite> _spriteLoaded;
};

} // namespace game
