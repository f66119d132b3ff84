#pragma once
// Writes an asset-bundle file (docs/asset-bundles.md) from texts and PNG pictures; used by the
// bundle tool and by tests that serve bundles.
#include <map>
#include <string>

#include <glm/vec2.hpp>

namespace engine {

class AssetBundleWriter {
public:
    /// `name` is the bundle's own name, kept in the file.
    explicit AssetBundleWriter(std::string name = {}) : name_(std::move(name)) {}

    /// Adds (or replaces) a text asset.
    AssetBundleWriter& AddText(const std::string& assetName, std::string text);
    /// Adds (or replaces) a sprite asset from the bytes of a PNG file (not checked here:
    /// AssetBundle refuses bad pictures when they are loaded).
    AssetBundleWriter& AddSprite(const std::string& assetName, const std::string& pngBytes,
                                 float pixelsPerUnit = 100.0f, glm::vec2 pivot = {0.5f, 0.5f});

    /// The bundle file.
    std::string Bytes() const;

private:
    struct Item {
        bool sprite = false;
        std::string data;
        float pixelsPerUnit = 100.0f;
        glm::vec2 pivot{0.5f, 0.5f};
    };
    std::string name_;
    std::map<std::string, Item> items_;
};

} // namespace engine
