#pragma once
// A downloadable asset bundle: named text and sprite assets in one file (format in
// docs/asset-bundles.md). Opened from the bytes an AssetBundleRequest downloaded.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class Sprite;

/// Holds the bundle's manifest until Unload(). Loading an asset decodes it on the spot (a
/// sprite's PNG into a texture); a sprite loaded twice is the same object. Loaded assets are
/// plain shared objects: they stay valid after Unload() and after the bundle is gone. Bad
/// entries never crash: a load that fails gives an empty result and a warning line naming
/// the asset and the reason. Main thread only (textures are made on it).
class AssetBundle {
public:
    /// Largest bundle file accepted (the download limit too): 16 MiB.
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
    /// Largest sprite side in pixels; a PNG claiming more is refused before it is decoded.
    static constexpr int kMaxSpriteSide = 4096;
    /// The "format" value every bundle carries.
    static constexpr const char* kFormat = "tiltandsip-bundle";

    /// Opens a bundle from the whole file. Null when the bytes are not a bundle (too large,
    /// not JSON, wrong format or version, a malformed entry); `error` then says why.
    static std::shared_ptr<AssetBundle> Open(std::string_view bytes, std::string* error = nullptr);

    /// The bundle's own name ("uievent"; "" when the file gives none).
    const std::string& name() const { return name_; }
    /// Asset names, sorted.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& assetName) const;
    /// "text" or "sprite"; "" for an asset the bundle does not have.
    std::string TypeOf(const std::string& assetName) const;

    /// The text of a text asset; nothing (with a warning) when absent, not text, or unloaded.
    std::optional<std::string> LoadTextAsset(const std::string& assetName);
    /// A sprite asset of the whole picture; null (with a warning) when absent, not a sprite,
    /// not a readable PNG, larger than kMaxSpriteSide, or unloaded. Named after the asset.
    std::shared_ptr<Sprite> LoadSpriteAsset(const std::string& assetName);

    /// Drops the manifest and encoded data. Assets loaded before stay valid; later loads fail.
    void Unload();
    bool IsUnloaded() const { return unloaded_; }

private:
    struct Entry {
        enum class Kind { Text, Sprite } kind = Kind::Text;
        std::string data;  // the text, or the PNG bytes
        float pixelsPerUnit = 100.0f;
        glm::vec2 pivot{0.5f, 0.5f};
    };
    static bool ParseEntry(const std::string& assetName, const nlohmann::json& a, Entry& e, std::string& why);
    const Entry* Find(const std::string& assetName, Entry::Kind kind, const char* what) const;

    std::string name_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, std::shared_ptr<Sprite>> sprites_;
    bool unloaded_ = false;
};

} // namespace engine
