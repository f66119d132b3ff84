/*
 * Collects named assets in a map and turns them into one JSON document on request. Both add
 * methods return the writer, so calls can be chained. Bytes() leaves the items in place and may be
 * called again after more are added.
 */
#include "engine/net/AssetBundleWriter.h"

#include "engine/net/AssetBundle.h"
#include "engine/net/Base64.h"

#include <nlohmann/json.hpp>

namespace engine {

// Replaces the whole item, so adding text under a sprite's name turns that asset into text.
AssetBundleWriter& AssetBundleWriter::AddText(const std::string& assetName, std::string text) {
    items_[assetName] = Item{false, std::move(text)};
    return *this;
}

AssetBundleWriter& AssetBundleWriter::AddSprite(const std::string& assetName, const std::string& pngBytes,
                                                float pixelsPerUnit, glm::vec2 pivot) {
    items_[assetName] = Item{true, pngBytes, pixelsPerUnit, pivot};
    return *this;
}

std::string AssetBundleWriter::Bytes() const {
    // Starts as an object so that a writer without items gives {} rather than null.
    nlohmann::json assets = nlohmann::json::object();
    for (const auto& [name, item] : items_) {
        if (item.sprite)
            assets[name] = {{"type", "sprite"},
                            {"png", EncodeBase64(item.data)},
                            {"pixelsPerUnit", item.pixelsPerUnit},
                            {"pivot", {item.pivot.x, item.pivot.y}}};
        else
            assets[name] = {{"type", "text"}, {"text", item.data}};
    }
    nlohmann::json doc = {{"format", AssetBundle::kFormat}, {"version", 1}, {"name", name_}, {"assets", assets}};
    // Text that is not UTF-8 is written with replacement characters rather than refused.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace engine
