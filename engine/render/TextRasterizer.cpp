/*
 * Turns a text request into a texture and keeps it for later frames. Render looks in the cache
 * first; on a miss, Rasterize parses the colour tags, splits the spans into pieces of one kind,
 * script and colour, measures them, fills lines and draws each word piece onto one surface. Fonts
 * come from FontFor, which starts SDL_ttf at its first call and falls back from one script's font
 * to the other's. EndFrame advances the frame counter that ages cache entries, so it has to run
 * for old pictures to be released.
 */
#include "engine/render/TextRasterizer.h"

#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/resources/Resources.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace engine {
namespace {

constexpr const char* kLatinFile = "DejaVuSans.ttf";
constexpr const char* kDevaFile = "Lohit-Devanagari.ttf";

// The joiners U+200C and U+200D count as Devanagari, because they occur inside Hindi words and
// would otherwise cut a run in two and stop it being shaped as a whole.
bool IsDevanagari(char32_t c) {
    return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0x1CD0 && c <= 0x1CFF) ||
           c == 0x200C || c == 0x200D;
}

// Decodes one UTF-8 sequence at s[i]; invalid bytes decode as U+FFFD and advance by one, so
// broken text still shows (with a replacement mark) instead of failing as a whole.
char32_t Decode(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    if (b0 < 0x80) { ++i; return b0; }
    int n = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) { n = 1; c = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { n = 2; c = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { n = 3; c = b0 & 0x07; }
    else { ++i; return 0xFFFD; }
    // All continuation bytes are checked, including against the end of the text, before anything
    // is consumed. A cut-off sequence therefore costs one byte, and decoding resumes at the byte
    // right after the lead.
    for (int k = 1; k <= n; ++k)
        if (!cont(i + k)) { ++i; return 0xFFFD; }
    for (int k = 1; k <= n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n + 1;
    // Surrogates and values beyond Unicode's range are well formed as bytes, so here the whole
    // sequence has been skipped and gives one replacement mark.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

// Writes the shortest UTF-8 form, with six bits in each continuation byte: U+0905 becomes E0 A4
// 85.
void Encode(char32_t c, std::string& out) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12)); out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18)); out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A stretch of text drawn with one font and one colour: part of a word, a run of spaces or a
// line break.
struct Piece {
    enum Kind { Word, Space, Break } kind = Word;
    std::string text;
    glm::vec4 color{1.0f};
    bool deva = false;
    // Counted in code points, not bytes; it sets how many boxes stand in for the piece when it
    // cannot be drawn.
    int chars = 0;
    // In pixels; stays 0 until Rasterize measures the piece, and for a break it remains 0.
    int width = 0;
};

// Re-encodes the spans into pieces in reading order. "no 5" followed by a line feed and a Hindi
// word gives a word, a space, a word, a break and a Devanagari word.
std::vector<Piece> SplitPieces(const std::vector<TextSpan>& spans) {
    std::vector<Piece> out;
    for (const auto& span : spans) {
        const std::string_view s = span.text;
        bool spanStarted = false;  // a new span always starts a new piece, even mid-word
        size_t i = 0;
        while (i < s.size()) {
            const char32_t c = Decode(s, i);
            // Dropping carriage returns makes a CR LF pair count as one line break.
            if (c == '\r') continue;
            const Piece::Kind kind = c == '\n' ? Piece::Break : (c == ' ' || c == '\t') ? Piece::Space : Piece::Word;
            const bool deva = kind == Piece::Word && IsDevanagari(c);
            // The spanStarted test comes first because it also guards out.back() while the list is
            // still empty. A break is never extended, so two line feeds in a row give two breaks
            // and thus an empty line.
            const bool extend = spanStarted && kind != Piece::Break && out.back().kind == kind && out.back().deva == deva;
            if (!extend) out.push_back({kind, {}, span.color, deva, 0, 0});
            spanStarted = true;
            if (kind != Piece::Break) {
                Encode(c == '\t' ? U' ' : c, out.back().text);
                ++out.back().chars;
            }
        }
    }
    return out;
}

std::string FindIn(const std::string& dir, const std::string& file) {
    // An empty folder would otherwise turn into a path relative to the working directory.
    if (dir.empty()) return {};
    std::error_code ec;
    const auto p = std::filesystem::path(dir) / file;
    // The error_code overload reports an unreadable folder as "not a file" instead of throwing, so
    // the search moves on to the next folder.
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
}

} // namespace

std::string TextRasterizer::FindFont(const std::string& fileName) {
    if (const char* env = std::getenv("TS_FONTS"))
        if (auto p = FindIn(env, fileName); !p.empty()) return p;
    if (auto p = FindIn(Resources::Root() + "/Fonts", fileName); !p.empty()) return p;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/lohit-devanagari",
                            "/usr/share/fonts/truetype/lohit-deva", "/usr/local/share/fonts"})
        if (auto p = FindIn(dir, fileName); !p.empty()) return p;
    return {};
}

TextRasterizer::TextRasterizer(std::string latinFont, std::string devanagariFont)
    : latinPath_(std::move(latinFont)), devaPath_(std::move(devanagariFont)) {}

TextRasterizer::~TextRasterizer() {
    // Fonts must be closed before TTF_Quit, and they still read from the byte buffers, which are
    // members and so outlive this body. Null entries stand for failed openings.
    cache_.clear();
    for (auto& [key, font] : fonts_) {
        (void)key;
        if (font) TTF_CloseFont(font);
    }
    if (ttfInit_) TTF_Quit();
}

bool TextRasterizer::FontsReady() {
    return FontFor(false, 16) != nullptr && FontFor(true, 16) != nullptr;
}

// Gives the font for a script and size, opening it on first use. If that script's font is bad the
// other one is returned, so callers get null only when neither is usable.
TTF_Font* TextRasterizer::FontFor(bool devanagari, int size) {
    if (!opened_) {
        // Set before the attempt, so a failed start or a missing file is logged once and not
        // retried for each label.
        opened_ = true;
        if (TTF_Init() != 0) {
            Log::Error(std::string("Text: SDL_ttf did not start: ") + TTF_GetError());
            latinBad_ = devaBad_ = true;
            return nullptr;
        }
        ttfInit_ = true;
        if (latinPath_.empty()) latinPath_ = FindFont(kLatinFile);
        if (devaPath_.empty()) devaPath_ = FindFont(kDevaFile);
        if (latinPath_.empty()) {
            Log::Error(fmt::format("Text: font file {} not found (fonts-dejavu-core); text shows as boxes", kLatinFile));
            latinBad_ = true;
        }
        if (devaPath_.empty()) {
            Log::Error(fmt::format("Text: font file {} not found (fonts-lohit-deva); Devanagari uses the Latin font", kDevaFile));
            devaBad_ = true;
        }
    }
    // The redirect happens before the key is built, so text using the fallback shares the other
    // script's cached font instead of opening a second copy.
    if (devanagari && devaBad_) devanagari = false;
    if (!devanagari && latinBad_) {
        if (devaBad_) return nullptr;
        devanagari = true;
    }
    // Rasterize clamps to the same range; the two must agree, or its box sizes would not match the
    // font.
    size = std::clamp(size, 1, 512);
    // The script sits above the 32 size bits, so Latin 24 has key 24 and Devanagari 24 has key
    // 4294967320.
    const std::uint64_t key = (static_cast<std::uint64_t>(devanagari) << 32) | static_cast<std::uint32_t>(size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = devanagari ? devaPath_ : latinPath_;
    // The file is read once and every size opened from memory: FreeType reads a glyph's outline
    // when it first draws it, and from a file that is a seek and a read for each glyph.
    std::optional<std::string>& bytes = devanagari ? devaBytes_ : latinBytes_;
    if (!bytes) bytes = ReadWholeFile(path);
    // SDL reads straight from this buffer without copying it, so the string must stay unchanged
    // for as long as a font opened from it is open.
    SDL_RWops* source = bytes ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())) : nullptr;
    // The 1 hands the source over to SDL_ttf, which closes it even when opening fails.
    TTF_Font* font = source ? TTF_OpenFontRW(source, 1, size) : nullptr;
    if (!font) {
        Log::Error(fmt::format("Text: cannot open font file {}: {}", path, bytes ? TTF_GetError() : "it cannot be read"));
        (devanagari ? devaBad_ : latinBad_) = true;
        fonts_[key] = nullptr;
        // The recursion ends because this script is now marked bad: a second failure marks the
        // other one too, and the next call returns null.
        return FontFor(!devanagari, size);
    }
    // HarfBuzz shapes each run in its own script: conjuncts and vowel signs of Hindi come out
    // right only when the run is marked Devanagari.
    TTF_SetFontScriptName(font, devanagari ? "Deva" : "Latn");
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    fonts_[key] = font;
    return font;
}

namespace {
// What changes the picture: everything but the alpha and the vertical part of the anchor.
bool SamePicture(const TextRequest& a, const TextRequest& b) {
    return a.text == b.text && a.fontSize == b.fontSize && a.color.r == b.color.r && a.color.g == b.color.g &&
           a.color.b == b.color.b && HorizontalPart(a.alignment) == HorizontalPart(b.alignment) &&
           a.richText == b.richText && a.wrapWidth == b.wrapWidth && a.lineSpacing == b.lineSpacing;
}
} // namespace

std::shared_ptr<const RenderedText> TextRasterizer::Render(const TextRequest& in) {
    // Looked up without copying the request: labels ask every frame, and usually hit.
    const std::size_t h = std::hash<std::string>{}(in.text) ^ (static_cast<std::size_t>(in.fontSize) * 0x9E3779B97F4A7C15ull) ^
                          (static_cast<std::size_t>(in.wrapWidth) << 20) ^
                          (static_cast<std::size_t>(in.color.r * 255) << 1) ^ (static_cast<std::size_t>(in.color.g * 255) << 9) ^
                          (static_cast<std::size_t>(in.color.b * 255) << 17);
    // The hash covers only some of the fields, so different requests can share one. SamePicture
    // makes the decision, and the multimap lets such entries live side by side.
    auto [first, last] = cache_.equal_range(h);
    for (auto it = first; it != last; ++it) {
        if (SamePicture(it->second.request, in)) {
            // Refreshing the frame on each hit is what keeps a visible label from being swept by
            // EndFrame.
            it->second.lastUsed = frame_;
            return it->second.result;
        }
    }
    TextRequest request = in;
    // The stored request is normalised to what the picture depends on, so one entry serves a label
    // through a whole fade and for each vertical anchor. LowerRight, for example, is 8, and 8 % 3
    // gives 2, which is UpperRight.
    request.color.a = 1.0f;
    request.alignment = static_cast<TextAnchor>(HorizontalPart(in.alignment));
    auto result = Rasterize(request);
    ++rasterCount_;
    cache_.emplace(h, Entry{std::move(request), result, frame_});
    return result;
}

void TextRasterizer::EndFrame() {
    ++frame_;
    // The sweep walks the whole cache, so it runs on every 30th frame only. A picture is therefore
    // dropped 121 to 150 frames after its last use. Holders of the shared pointer keep theirs.
    if (frame_ % 30 != 0) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(kKeepFrames)) it = cache_.erase(it);
        else ++it;
    }
}

std::shared_ptr<RenderedText> TextRasterizer::Rasterize(const TextRequest& request) {
    auto out = std::make_shared<RenderedText>();
    std::vector<TextSpan> spans = request.richText ? RichText::Parse(request.text, request.color)
                                                   : std::vector<TextSpan>{{request.text, request.color}};
    std::vector<Piece> pieces = SplitPieces(spans);
    const int size = std::clamp(request.fontSize, 1, 512);
    TTF_Font* latin = FontFor(false, size);
    bool anyDeva = false;
    for (auto& p : pieces) anyDeva = anyDeva || p.deva;
    TTF_Font* deva = anyDeva ? FontFor(true, size) : nullptr;
    // Devanagari pieces fall back to the Latin font, and the result is null when no font is
    // usable.
    auto fontOf = [&](const Piece& p) { return p.deva && deva ? deva : latin; };
    const int boxWidth = std::max(1, size * 6 / 10);

    for (auto& p : pieces) {
        if (p.kind == Piece::Break) continue;
        TTF_Font* f = fontOf(p);
        int w = 0, hh = 0;
        // The estimate uses the same boxWidth as the boxes drawn later: at size 20 a box is 12
        // pixels, so five characters reserve 60.
        if (!f || TTF_SizeUTF8(f, p.text.c_str(), &w, &hh) != 0) w = p.chars * boxWidth;
        p.width = w;
    }

    // Greedy line filling; spaces at a wrap point are dropped.
    struct Placed { const Piece* piece; int x; };
    // There is one line from the start, and widths must grow in step with lines since both share
    // an index. Placed entries point into pieces, so that vector must not change from here on.
    std::vector<std::vector<Placed>> lines(1);
    std::vector<int> widths(1, 0);
    size_t i = 0;
    while (i < pieces.size()) {
        const Piece& p = pieces[i];
        if (p.kind == Piece::Break) {
            lines.emplace_back();
            widths.push_back(0);
            ++i;
            continue;
        }
        if (p.kind == Piece::Space) {
            // Spaces are placed even past the wrap width; they are taken back only if the next
            // word wraps. Spaces before a break or at the end of the text still count in the
            // width.
            lines.back().push_back({&p, widths.back()});
            widths.back() += p.width;
            ++i;
            continue;
        }
        // A colour or script change splits a word into several pieces, so their widths are summed
        // and the word wraps as one. A word whose first half is red is not broken at the colour
        // change.
        size_t j = i;
        int wordWidth = 0;
        while (j < pieces.size() && pieces[j].kind == Piece::Word) wordWidth += pieces[j++].width;
        // With a wrap width of 100, a line at 80 that ends in a 5 pixel space and a word of 30
        // would reach 110. The space goes, the line ends at 75 and the word starts the next one at
        // 0.
        if (request.wrapWidth > 0 && widths.back() + wordWidth > request.wrapWidth) {
            // Trailing spaces do not count on the line they end.
            int trailing = 0;
            while (!lines.back().empty() && lines.back().back().piece->kind == Piece::Space) {
                trailing += lines.back().back().piece->width;
                lines.back().pop_back();
            }
            widths.back() -= trailing;
            // When nothing is left on the line, the word stays here even if it is too wide; a new
            // line would only leave an empty one above it.
            if (!lines.back().empty()) {
                lines.emplace_back();
                widths.push_back(0);
            }
        }
        for (size_t k = i; k < j; ++k) {
            lines.back().push_back({&pieces[k], widths.back()});
            widths.back() += pieces[k].width;
        }
        i = j;
    }

    int ascent = 0, lineSkip = 0;
    for (TTF_Font* f : {latin, deva}) {
        if (!f) continue;
        // Taking the larger metrics of both fonts gives all lines of the picture the same height,
        // whichever scripts they hold.
        ascent = std::max(ascent, TTF_FontAscent(f));
        lineSkip = std::max(lineSkip, TTF_FontLineSkip(f));
    }
    // Without a font the metrics are made up from the size: 20 gives a line of 24 and an ascent of
    // 20.
    if (lineSkip == 0) {
        lineSkip = size + size / 5;
        ascent = size;
    }
    // The lower limits keep a line at least one pixel high, even when the spacing is zero or
    // negative.
    const int lineHeight = std::max(1, static_cast<int>(std::lround(lineSkip * std::max(0.1f, request.lineSpacing))));
    int maxWidth = 0;
    for (int w : widths) maxWidth = std::max(maxWidth, w);
    out->lines = static_cast<int>(lines.size());
    // Nothing takes up width, as with text made only of line breaks, so no surface is made. Height
    // is still reported: two line feeds count as three lines.
    if (maxWidth == 0) {
        out->texture = Texture::Solid(1, 1, 0, 0, 0, 0, "text");
        out->width = 0;
        out->height = request.text.empty() ? 0 : lineHeight * out->lines;
        return out;
    }
    const int height = lineHeight * out->lines;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, maxWidth, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) {
        Log::Error(std::string("Text: cannot make a surface: ") + SDL_GetError());
        out->texture = Texture::Placeholder();
        return out;
    }
    SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 0, 0, 0, 0));
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128.
    auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t li = 0; li < lines.size(); ++li) {
        int offset = 0;
        const int align = HorizontalPart(request.alignment);
        // Lines are aligned against the widest line, not the wrap width. In a 100 pixel picture a
        // line of 60 moves by 20 when centred and by 40 when right-aligned.
        if (align == 1) offset = (maxWidth - widths[li]) / 2;
        else if (align == 2) offset = maxWidth - widths[li];
        const int top = static_cast<int>(li) * lineHeight;
        for (const Placed& pl : lines[li]) {
            const Piece& p = *pl.piece;
            if (p.kind != Piece::Word) continue;
            TTF_Font* f = fontOf(p);
            const SDL_Color c{to8(p.color.r), to8(p.color.g), to8(p.color.b), to8(p.color.a)};
            SDL_Surface* glyphs = f ? TTF_RenderUTF8_Blended(f, p.text.c_str(), c) : nullptr;
            if (!glyphs) {
                // No usable font: a magenta box per character keeps the label's place visible.
                for (int k = 0; k < p.chars; ++k) {
                    // One pixel is left free on each side so that neighbouring boxes stay apart
                    // and can be counted.
                    SDL_Rect box{offset + pl.x + k * boxWidth + 1, top + lineHeight / 6, boxWidth - 2, lineHeight * 2 / 3};
                    SDL_FillRect(target, &box, SDL_MapRGBA(target->format, 255, 0, 255, 255));
                }
                continue;
            }
            // Copies the glyph pixels with their alpha. Blending them onto the transparent black
            // target would darken the smoothed edges.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            // Lowers fonts with a smaller ascent so the baselines meet: with a common ascent of
            // 30, a font of ascent 24 starts 6 pixels further down.
            SDL_Rect dst{offset + pl.x, top + (ascent - TTF_FontAscent(f)), glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, target, &dst);
            SDL_FreeSurface(glyphs);
        }
    }
    out->texture = Texture::FromSurface(target, "text");
    SDL_FreeSurface(target);
    out->width = maxWidth;
    out->height = height;
    return out;
}

} // namespace engine
