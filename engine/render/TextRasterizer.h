#pragma once
// Turns UTF-8 text into textures with SDL_ttf + HarfBuzz, caching each result until it changes.
#include "engine/render/RichText.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// What to rasterise. Two requests that compare equal give the same cached picture.
struct TextRequest {
    std::string text;
    /// Pixel height of the font (the UI passes its font size times the canvas scale).
    int fontSize = 24;
    /// Colour of text outside colour tags. Only r, g, b are baked into the picture; draw the
    /// texture with the alpha as tint so fades do not re-rasterise.
    glm::vec4 color{1.0f};
    /// Line alignment inside the picture (only the horizontal part matters here).
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    /// Greater than 0: lines wrap at spaces to stay within this many pixels (a word longer than
    /// the width gets a line of its own).
    int wrapWidth = 0;
    float lineSpacing = 1.0f;

    friend bool operator==(const TextRequest&, const TextRequest&) = default;
};

/// A rasterised text: the texture (white background transparent) and its size in pixels.
struct RenderedText {
    std::shared_ptr<Texture> texture;
    int width = 0;
    int height = 0;
    int lines = 0;
};

/// Owns the fonts: DejaVu Sans for Latin text, Lohit Devanagari (shaped with the "Deva" script)
/// for Devanagari runs; each text is split into runs by script, so Hindi labels with Latin
/// digits come out right. Fonts are looked up in $TS_FONTS, then assets/Fonts/, then the Debian
/// font folders. A missing or unreadable font gives one error line naming the file and magenta
/// boxes in place of the glyphs — never a crash. Main thread only.
class TextRasterizer {
public:
    /// Empty paths: the default fonts. The fonts open lazily, at the first Render.
    explicit TextRasterizer(std::string latinFont = {}, std::string devanagariFont = {});
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// The cached picture for `request`, rasterised now if it is new. Empty text gives a
    /// picture of width 0. Never null.
    std::shared_ptr<const RenderedText> Render(const TextRequest& request);
    /// Size in pixels the text would take (uses the cache).
    glm::ivec2 Measure(const TextRequest& request) { auto r = Render(request); return {r->width, r->height}; }

    /// Called once per rendered frame: forgets pictures not asked for in the last
    /// `kKeepFrames` frames.
    void EndFrame();
    static constexpr int kKeepFrames = 120;

    /// How many times text was actually rasterised (cache misses), for tests and benchmarks.
    std::uint64_t RasterCount() const { return rasterCount_; }
    size_t CachedCount() const { return cache_.size(); }
    /// True when both fonts opened.
    bool FontsReady();

    /// Default font files (full paths), empty when not found.
    static std::string FindFont(const std::string& fileName);

private:
    TTF_Font* FontFor(bool devanagari, int size);
    std::shared_ptr<RenderedText> Rasterize(const TextRequest& request);

    std::string latinPath_, devaPath_;
    std::optional<std::string> latinBytes_, devaBytes_;  // the font files, read at first use
    bool opened_ = false, latinBad_ = false, devaBad_ = false;
    std::unordered_map<std::uint64_t, TTF_Font*> fonts_;   // (devanagari, size) → font
    struct Entry {
        TextRequest request;
        std::shared_ptr<RenderedText> result;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_multimap<std::size_t, Entry> cache_;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterCount_ = 0;
    bool ttfInit_ = false;
};

} // namespace engine
