#pragma once
// A UI text label: UTF-8 text in one size and colour, with rich-text colour tags.
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/UIPainter.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// Draws its text inside its rectangle, placed by `alignment`. With `horizontalOverflow` Wrap
/// lines break at the rectangle's width; with Truncate, lines below the rectangle are cut off.
/// With `supportRichText`, tags such as <color=red>, <color=#00FF00>, <b>, <i> and <size=..>
/// change the look of their part; unknown or unclosed tags are shown as plain text.
///
/// Latin text is set in DejaVu Sans and Devanagari in Lohit Devanagari, shaped (see
/// TextRasterizer). The rendered picture is kept until something that changes it changes (the text, size,
/// the colour's red, green or blue, alignment, wrapping, the width it wraps at, the scale it is
/// shown at): changing only the colour's alpha, or moving the label, costs no re-rendering.
///
/// With `resizeTextForBestFit` the text first shrinks, down to `resizeTextMinSize`, until it
/// fits its rectangle on one line per paragraph; a text that does not fit even so is wrapped at
/// the rectangle's width at the largest size (from `fontSize` down) whose lines fit its height.
/// The size chosen is kept until the text, the rectangle or the scale changes.
///
/// As a layout element it asks for the size its text takes: the width of its longest line
/// unwrapped, and the height of the text wrapped at its current width (measured with the
/// renderer's text rasteriser; 0 when the engine has no RenderSystem).
class Text : public Graphic, public ILayoutElement {
    ENGINE_COMPONENT(Text)
public:
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// Number of times the text has been rendered (a measure for tests and benchmarks).
    int RenderCount() const { return renderCount_; }
    /// The picture of the last draw (nullptr before the first or when nothing could be drawn).
    const std::shared_ptr<const RenderedText>& Rendered() const { return cached_; }

    void Draw(UIPainter& painter) override;

    // Measured only when a layout asks (a group that controls its children's sizes, a fitter).
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    /// The request the label is drawn with, in pixels as shown (`scale` screen pixels per canvas
    /// unit), its size chosen by best fit with `rasterizer` (the renderer's when null); false when
    /// it cannot be drawn (no rectangle, zero scale).
    bool ShownRequest(TextRequest& req, float& scale, TextRasterizer* rasterizer = nullptr) const;

private:
    bool MakeRequest(TextRequest& req, float& scale) const { return ShownRequest(req, scale); }

    /// The font size (in pixels as shown) and wrapping best fit chooses for `req` in a box of
    /// `box` pixels; remembered for the last request.
    void FitRequest(TextRequest& req, glm::vec2 box, float scale, TextRasterizer* r) const;

    std::string text_;
    mutable TextRequest fitFrom_;
    mutable glm::vec2 fitBox_{-1.0f};
    mutable TextRequest fitTo_;
    TextRequest cachedRequest_;
    std::shared_ptr<const RenderedText> cached_;
    bool hasCache_ = false;
    int renderCount_ = 0;
};

} // namespace engine
