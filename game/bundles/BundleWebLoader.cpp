/*
 * Fetches a sprite through WebLoader's LoadFrom, keeps it and shows it on the image if there is
 * one.
 */
#include "game/bundles/BundleWebLoader.h"

#include "engine/net/AssetBundle.h"
#include "game/play/CONSTANTS.h"

namespace game {

BundleWebLoader::BundleWebLoader() : bundleUrl(CONSTANTS::BundleURL) {}

void BundleWebLoader::Awake() {
    // Taken before the base Awake, which starts the routine that ends in Apply.
    _currentImage = GetComponent<engine::Image>();
    WebLoader::Awake();
}

engine::Routine BundleWebLoader::LoadBundle() {
    co_await LoadFrom(bundleUrl, assetName, [this](engine::AssetBundle& bundle) { Apply(bundle); });
}

void BundleWebLoader::Apply(engine::AssetBundle& bundle) {
    _spriteLoaded = bundle.LoadSpriteAsset(assetName);
    if (auto* image = _currentImage.Get()) image->sprite = _spriteLoaded;
}

} // namespace game
