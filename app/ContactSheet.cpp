/*
 * Collects labelled frames and lays them out as one picture: a title band, then rows of cells,
 * each a thumbnail with its numbered label beneath. Add only stores the frames; all the measuring,
 * shrinking and drawing happens in Compose, which leaves the stored frames as they are. The
 * background is filled first because the text is blended over what is already there.
 */
#include "app/ContactSheet.h"

#include "engine/render/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr int kGap = 10;
constexpr int kLabelHeight = 30;
constexpr int kTitleHeight = 44;
constexpr std::uint8_t kBackground[3] = {24, 22, 36};

void Fill(engine::PixelBuffer& p, int x0, int y0, int w, int h, const std::uint8_t rgb[3]) {
    // The rectangle is clipped to the picture, so one that hangs over an edge is cut, not written
    // outside the buffer.
    for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) {
            std::uint8_t* d = p.At(x, y);
            d[0] = rgb[0];
            d[1] = rgb[1];
            d[2] = rgb[2];
            d[3] = 255;
        }
}

// Lays `over` onto `p` at (x0, y0) by its alpha (text pictures: colour with coverage in alpha).
void Blend(engine::PixelBuffer& p, const engine::PixelBuffer& over, int x0, int y0) {
    for (int y = 0; y < over.height; ++y)
        for (int x = 0; x < over.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height) continue;
            const std::uint8_t* s = over.At(x, y);
            std::uint8_t* d = p.At(tx, ty);
            // Adding 127 before dividing by 255 rounds to nearest: 200 over 100 at alpha 128 gives
            // (25600 + 12700 + 127) / 255 = 150. The alpha of `p` is left alone, so it has to be
            // opaque already.
            const int a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
}

void Copy(engine::PixelBuffer& p, const engine::PixelBuffer& from, int x0, int y0) {
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height) continue;
            std::copy_n(from.At(x, y), 3, p.At(tx, ty));
            // A frame's own alpha is replaced, which keeps the sheet opaque under each thumbnail.
            p.At(tx, ty)[3] = 255;
        }
}

// Text centred in the band [x0, x0 + w) at y0.
void Label(engine::PixelBuffer& p, engine::TextRasterizer& text, const std::string& s, int size, glm::vec4 color,
           int x0, int y0, int w) {
    engine::TextRequest request;
    request.text = s;
    request.fontSize = size;
    request.color = color;
    // Labels are taken as plain text, so markup characters in them are not interpreted.
    request.richText = false;
    const auto rendered = text.Render(request);
    if (!rendered->texture || rendered->width <= 0) return;
    // Text wider than the band overhangs it on both sides: 200 pixels in a band of 180 start 10
    // pixels left of x0.
    Blend(p, rendered->texture->Pixels(), x0 + (w - rendered->width) / 2, y0);
}

} // namespace

// At least one column, because Compose divides by the column count.
ContactSheet::ContactSheet(std::string title, int columns, int thumbWidth)
    : title_(std::move(title)), columns_(std::max(1, columns)), thumbWidth_(std::max(8, thumbWidth)) {}

void ContactSheet::Add(std::string label, engine::PixelBuffer pixels) {
    frames_.push_back(Frame{std::move(label), std::move(pixels)});
}

engine::PixelBuffer ContactSheet::Shrink(const engine::PixelBuffer& source, int width, int height) {
    engine::PixelBuffer out(width, height);
    if (source.Empty() || width <= 0 || height <= 0) return out;
    // Source pixels per output pixel: 540 shrunk to 180 gives 3, so output column 1 averages
    // source columns 3 to 5.
    const double sx = static_cast<double>(source.width) / width, sy = static_cast<double>(source.height) / height;
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(std::floor(y * sy));
        // At least one source row is taken even when stretching, where two edges can fall on the
        // same row; otherwise the mean would divide by zero.
        const int y1 = std::max(y0 + 1, std::min(source.height, static_cast<int>(std::floor((y + 1) * sy))));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(std::floor(x * sx));
            const int x1 = std::max(x0 + 1, std::min(source.width, static_cast<int>(std::floor((x + 1) * sx))));
            unsigned sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const std::uint8_t* s = source.At(std::min(xx, source.width - 1), std::min(yy, source.height - 1));
                    for (int c = 0; c < 4; ++c) sum[c] += s[c];
                }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* d = out.At(x, y);
            // Adding n / 2 rounds the mean to the nearest value.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

engine::PixelBuffer ContactSheet::Compose(engine::TextRasterizer& text) const {
    if (frames_.empty()) return {};
    // Every cell is as tall as the tallest thumbnail.
    int thumbHeight = 1;
    for (const auto& f : frames_)
        if (!f.pixels.Empty())
            thumbHeight = std::max(thumbHeight, static_cast<int>(std::lround(
                                                    static_cast<double>(f.pixels.height) * thumbWidth_ / f.pixels.width)));
    // Fewer frames than columns make a narrower sheet instead of empty cells.
    const int columns = std::min<int>(columns_, static_cast<int>(frames_.size()));
    // Rounds up: 12 frames in 4 columns take 3 rows, 13 take 4.
    const int rows = (static_cast<int>(frames_.size()) + columns - 1) / columns;
    const int cellW = thumbWidth_ + kGap, cellH = thumbHeight + kLabelHeight + kGap;
    // Twelve 540x960 frames at the default sizes give thumbnails of 180x320, cells of 190x360 and
    // a sheet of 770x1134.
    engine::PixelBuffer sheet(kGap + columns * cellW, kTitleHeight + kGap + rows * cellH);
    Fill(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    Label(sheet, text, title_, 24, {1.0f, 1.0f, 1.0f, 1.0f}, 0, 10, sheet.width);
    for (size_t i = 0; i < frames_.size(); ++i) {
        const auto& f = frames_[i];
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int x = kGap + col * cellW, y = kTitleHeight + kGap + row * cellH;
        // An empty frame keeps its cell, number and label. A thumbnail shorter than the tallest is
        // centred in the height.
        if (!f.pixels.Empty()) {
            const int h = static_cast<int>(std::lround(static_cast<double>(f.pixels.height) * thumbWidth_ / f.pixels.width));
            Copy(sheet, Shrink(f.pixels, thumbWidth_, h), x, y + (thumbHeight - h) / 2);
        }
        Label(sheet, text, std::to_string(i + 1) + ". " + f.label, 15, {0.92f, 0.9f, 1.0f, 1.0f}, x,
              y + thumbHeight + 6, thumbWidth_);
    }
    return sheet;
}

} // namespace app
