/*
 * Checks a whole JSON bundle when it is opened and turns its entries into text or raw PNG bytes,
 * leaving picture decoding to the first load of each sprite. Open runs ParseEntry over every
 * asset, and one bad entry rejects the bundle. Loads go through Find, which logs why an asset
 * cannot be given, and finished sprites are kept in a second map for repeated requests. Unload
 * empties both maps and sets a flag that makes later loads fail.
 */
#include "engine/net/AssetBundle.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/net/Base64.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resources/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian32(const std::string& s, std::size_t at) {
    // Goes through unsigned char because a plain char may be signed, and a byte of 0x80 or more
    // would then spread ones over the higher bits.
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The picture size a PNG announces in its header chunk, read before anything is decoded so a
// small file cannot ask for a giant picture.
bool PngSize(const std::string& png, std::uint32_t& w, std::uint32_t& h) {
    // The 24 bytes are the signature (8), the chunk length (4), the chunk type at 12, the width at
    // 16 and the height at 20. Only these are checked, so a damaged picture can still pass and
    // fail later in the decoder.
    if (png.size() < 24 || std::memcmp(png.data(), kPngSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return false;
    w = BigEndian32(png, 16);
    h = BigEndian32(png, 20);
    return true;
}

// Returns false whatever happens; a null error means the caller does not want the text.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

} // namespace

// Fills e from one manifest entry, or returns false with the reason in why. On failure e may be
// partly filled, so the caller must discard it.
bool AssetBundle::ParseEntry(const std::string& assetName, const nlohmann::json& a, Entry& e, std::string& why) {
    const auto no = [&why](const char* text) {
        why = text;
        return false;
    };
    if (assetName.empty()) return no("empty name");
    if (!a.is_object() || !a.contains("type") || !a["type"].is_string()) return no("no \"type\"");
    const std::string type = a["type"].get<std::string>();
    if (type == "text") {
        if (!a.contains("text") || !a["text"].is_string()) return no("\"text\" is not a string");
        e.kind = Entry::Kind::Text;
        e.data = a["text"].get<std::string>();
        return true;
    }
    if (type != "sprite") return no("\"type\" is neither \"text\" nor \"sprite\"");
    if (!a.contains("png") || !a["png"].is_string()) return no("\"png\" is not a string");
    // Base64 is undone here, once, so the entry holds raw bytes. Whether they are a PNG is not
    // looked at until the sprite is loaded.
    auto png = DecodeBase64(a["png"].get<std::string>());
    if (!png) return no("\"png\" is not base64");
    e.kind = Entry::Kind::Sprite;
    e.data = std::move(*png);
    if (auto ppu = a.find("pixelsPerUnit"); ppu != a.end()) {
        // Compared as a double before narrowing, so a value such as 1e300 is refused instead of
        // overflowing the float. The negated test refuses zero and negatives. When the key is
        // absent the entry keeps its default.
        if (!ppu->is_number() || !(ppu->get<double>() > 0) || ppu->get<double>() > std::numeric_limits<float>::max())
            return no("\"pixelsPerUnit\" is not a positive number");
        e.pixelsPerUnit = ppu->get<float>();
    }
    if (auto pivot = a.find("pivot"); pivot != a.end()) {
        const auto fits = [](const nlohmann::json& v) {
            return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
        };
        if (!pivot->is_array() || pivot->size() != 2 || !fits((*pivot)[0]) || !fits((*pivot)[1]))
            return no("\"pivot\" is not two numbers");
        e.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
    }
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::Open(std::string_view bytes, std::string* error) {
    // The size is tested first so that an oversized input is never parsed.
    if (bytes.size() > kMaxBytes) {
        Fail(error, fmt::format("{} bytes is more than the {} a bundle may have", bytes.size(), kMaxBytes));
        return nullptr;
    }
    const auto doc = ParseJson(bytes);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(error, "not a JSON object");
        return nullptr;
    }
    if (const auto format = doc.find("format"); format == doc.end() || !format->is_string() || *format != kFormat) {
        Fail(error, fmt::format("\"format\" is not \"{}\"", kFormat));
        return nullptr;
    }
    // Must be a JSON integer: 1.0 and "1" are both refused.
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<long long>() != 1) {
        Fail(error, "\"version\" is not 1");
        return nullptr;
    }
    auto bundle = std::make_shared<AssetBundle>();
    // The name is optional, and one of another type is ignored rather than treated as an error.
    if (auto it = doc.find("name"); it != doc.end() && it->is_string()) bundle->name_ = it->get<std::string>();
    const auto assets = doc.find("assets");
    if (assets == doc.end() || !assets->is_object()) {
        Fail(error, "\"assets\" is not an object");
        return nullptr;
    }
    for (const auto& [assetName, a] : assets->items()) {
        Entry e;
        std::string why;
        // Returning here drops the half-built bundle, so callers never see one with some assets
        // missing.
        if (!ParseEntry(assetName, a, e, why)) {
            Fail(error, fmt::format("asset \"{}\": {}", assetName, why));
            return nullptr;
        }
        bundle->entries_.emplace(assetName, std::move(e));
    }
    return bundle;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    // The map iterates in key order, which is what makes the list sorted.
    for (const auto& [n, e] : entries_) names.push_back(n);
    return names;
}

bool AssetBundle::Contains(const std::string& assetName) const { return entries_.count(assetName) > 0; }

std::string AssetBundle::TypeOf(const std::string& assetName) const {
    auto it = entries_.find(assetName);
    if (it == entries_.end()) return {};
    return it->second.kind == Entry::Kind::Text ? "text" : "sprite";
}

// The pointer refers into entries_ and is good only until Unload clears the map. `what` is used
// just for the wording of the warning.
const AssetBundle::Entry* AssetBundle::Find(const std::string& assetName, Entry::Kind kind, const char* what) const {
    // Tested before the lookup: Unload empties the map, so the warning would otherwise blame a
    // missing asset.
    if (unloaded_) {
        Log::Warning(fmt::format("AssetBundle {}: cannot load \"{}\", the bundle has been unloaded", name_, assetName));
        return nullptr;
    }
    auto it = entries_.find(assetName);
    if (it == entries_.end()) {
        Log::Warning(fmt::format("AssetBundle {}: no asset \"{}\"", name_, assetName));
        return nullptr;
    }
    if (it->second.kind != kind) {
        Log::Warning(fmt::format("AssetBundle {}: asset \"{}\" is not a {}", name_, assetName, what));
        return nullptr;
    }
    return &it->second;
}

std::optional<std::string> AssetBundle::LoadTextAsset(const std::string& assetName) {
    const Entry* e = Find(assetName, Entry::Kind::Text, "text");
    if (!e) return std::nullopt;
    return e->data;
}

std::shared_ptr<Sprite> AssetBundle::LoadSpriteAsset(const std::string& assetName) {
    // A cached sprite skips both the lookup and the decoding.
    if (auto it = sprites_.find(assetName); it != sprites_.end() && !unloaded_) return it->second;
    const Entry* e = Find(assetName, Entry::Kind::Sprite, "sprite");
    if (!e) return nullptr;
    std::uint32_t w = 0, h = 0;
    if (!PngSize(e->data, w, h)) {
        Log::Warning(fmt::format("AssetBundle {}: sprite \"{}\" is not a PNG", name_, assetName));
        return nullptr;
    }
    // Runs on the announced size, before the decoder can allocate anything: 4096x4096 is accepted,
    // 4097x1 is not. The sides are compared as unsigned, so a huge value cannot turn negative and
    // slip under the limit.
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxSpriteSide) ||
        h > static_cast<std::uint32_t>(kMaxSpriteSide)) {
        Log::Warning(fmt::format("AssetBundle {}: sprite \"{}\" is {}x{} pixels; at most {} a side is accepted", name_,
                                 assetName, w, h, kMaxSpriteSide));
        return nullptr;
    }
    std::string why;
    PixelBuffer pixels = ImageDecoder::Decode(e->data, why, ".png");
    // Failures are not cached, so another request for this asset tries again and warns again.
    if (pixels.Empty()) {
        Log::Warning(fmt::format("AssetBundle {}: sprite \"{}\" cannot be decoded: {}", name_, assetName, why));
        return nullptr;
    }
    auto texture = Texture::FromPixels(pixels, assetName);
    auto sprite = Sprite::Create(texture,
                                 Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                                 e->pivot, e->pixelsPerUnit, assetName);
    // Stored only once complete; later calls return this same object until Unload.
    sprites_[assetName] = sprite;
    return sprite;
}

// name_ is kept for the warnings of later loads. The maps are emptied, so Contains and
// GetAllAssetNames then report no assets.
void AssetBundle::Unload() {
    unloaded_ = true;
    entries_.clear();
    sprites_.clear();
}

} // namespace engine
