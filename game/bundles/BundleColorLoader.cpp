/*
 * Fetches a text asset from a bundle through WebLoader's LoadFrom and parses it as the label's
 * colour.
 */
#include "game/bundles/BundleColorLoader.h"

#include "engine/net/AssetBundle.h"
#include "game/play/CONSTANTS.h"

namespace game {

BundleColorLoader::BundleColorLoader() : bundleUrl(CONSTANTS::BundleURL) {}

void BundleColorLoader::Awake() {
    // Looked up first, because the base Awake starts the download routine.
    _currentText = GetComponent<engine::Text>();
    WebLoader::Awake();
}

engine::Routine BundleColorLoader::LoadBundle() {
    co_await LoadFrom(bundleUrl, assetName, [this](engine::AssetBundle& bundle) { Apply(bundle); });
}

void BundleColorLoader::Apply(engine::AssetBundle& bundle) {
    auto text = bundle.LoadTextAsset(assetName);
    if (!text) return;
    // The asset text "FF0000" is parsed as "#FF0000".
    auto parsed = engine::ColorFromHtmlHex("#" + *text);
    if (!parsed) return;
    c = *parsed;
    if (auto* label = _currentText.Get()) label->color = c;
}

} // namespace game
