/*
 * Walks the active UI of the engine once, on construction, and records the graphics that would be
 * drawn in elements_, with their world rectangles, the mask over them and whether they can be
 * seen. The checks are then called in any order; most go through that list, skip hidden entries
 * and append a line of text to findings_ for what they dislike. Positions are those of the moment
 * of construction, while raycasts and label texts are read when a check runs, so the UI should
 * stay unchanged and alive in between. Rectangles are in screen pixels with y growing upwards.
 */
#include "LayoutAudit.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "framework/ads/AdNativeObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app_test {

namespace {

// Half a pixel of rounding either way is no fault.
constexpr float kSlack = 1.0f;
/// The smallest text a player reads on a 540-pixel-wide phone, in pixels.
constexpr float kReadable = 10.0f;

// Rectangles that do not meet give zero width or height instead of a negative size: 0..10 against
// 20..30 yields x 20, width 0. Callers test the size, as the position means nothing then.
engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The slack applies at each edge, so an inner rectangle sticking out by exactly 1 pixel still
// passes. The argument order matters: Inside(screen, r) asks whether r covers the screen.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
           inner.yMax() <= outer.yMax() + kSlack;
}

/// Overlap of more than the slack on both axes.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Neighbours that share an edge, or cross it by 1 pixel, do not count; a shared strip of 2 by
    // 30 pixels does.
    const engine::Rect i = Intersect(a, b);
    return i.width > kSlack && i.height > kSlack;
}

// Starts at the parent of b, so an object is not its own ancestor.
bool IsAncestor(const engine::GameObject& a, const engine::GameObject& b) {
    for (const engine::Transform* t = b.transform().Parent(); t; t = t->Parent())
        if (&t->gameObject() == &a) return true;
    return false;
}

// A Selectable is judged by its interactable state alone: the continue keeps a disabled one from
// counting through handler interfaces it may also implement. Another component on the same object
// can still make the object interactive.
bool Interactive(const engine::GameObject& g) {
    for (const auto& c : g.Components()) {
        if (c->IsDestroyed()) continue;
        if (auto* s = dynamic_cast<engine::Selectable*>(c.get())) {
            if (s->IsInteractable()) return true;
            continue;
        }
        if (dynamic_cast<engine::IPointerDownHandler*>(c.get()) || dynamic_cast<engine::IPointerClickHandler*>(c.get()))
            return true;
    }
    return false;
}

/// Panels, buttons, frames, ribbons and backgrounds are drawn stretched on purpose.
bool Stretchable(const std::string& sprite) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test.
    for (const char* prefix : {"button_", "panel", "card", "name_pill", "tile_frame", "title_ribbon", "background", "table"})
        if (sprite.rfind(prefix, 0) == 0) return true;
    return false;
}

// An Image without a sprite counts as drawn, since it shows as a plain rectangle; Backdrops relies
// on finding those in the list.
bool Drawn(const engine::Graphic& g) {
    if (g.DrawColor().a < 0.02f) return false;
    if (auto* t = dynamic_cast<const engine::Text*>(&g)) return !t->GetText().empty();
    if (auto* r = dynamic_cast<const engine::RawImage*>(&g)) return r->texture != nullptr;
    return true;
}

} // namespace

// Collect reads engine_ and size_, so it runs in the body, once the members are set. A banner of
// zero height means there is no banner to keep clear of.
LayoutAudit::LayoutAudit(engine::Engine& engine, std::string screen, glm::vec2 size, engine::Rect banner)
    : engine_(engine), screen_(std::move(screen)), size_(size), banner_(banner) {
    Collect();
}

// Rounds to whole pixels for reading only; the checks compare the unrounded values.
std::string LayoutAudit::Describe(const engine::Rect& r) {
    return fmt::format("[{:.0f},{:.0f} {:.0f}x{:.0f}]", r.x, r.y, r.width, r.height);
}

std::string LayoutAudit::Path(const engine::GameObject& g) {
    std::string path = g.name;
    // Parents are put in front while climbing, so the result reads from the root down, as in
    // "Canvas/Panel/Button".
    for (const engine::Transform* t = g.transform().Parent(); t; t = t->Parent()) path = t->gameObject().name + "/" + path;
    return path;
}

void LayoutAudit::Fail(const std::string& path, const std::string& what) {
    findings_.push_back(fmt::format("{}: {}: {}", screen_, path, what));
}

void LayoutAudit::Collect() {
    // x and y tell whether content may be cut along that axis because it scrolls there.
    struct Mask {
        engine::Rect rect;
        bool x, y;
    };
    // A stack following the recursion. Each rectangle is already cut by the one below it, so the
    // top entry alone gives the whole clip.
    std::vector<Mask> masks;
    const engine::Rect screen{0, 0, size_.x, size_.y};
    std::function<void(engine::GameObject&)> go = [&](engine::GameObject& g) {
        // Returning here leaves out the children as well.
        if (!g.ActiveInHierarchy() || g.IsDestroyed()) return;
        bool masked = false;
        // The mask is pushed before the object's own graphics are recorded, so they are held to it
        // too.
        if (auto* m = g.GetComponent<engine::RectMask2D>(); m && m->Enabled())
            if (auto* rt = g.GetComponent<engine::RectTransform>()) {
                Mask mask{rt->WorldRect(), false, false};
                // An outer mask of 0..100 and an inner one of 50..150 leave 50..100.
                if (!masks.empty()) mask.rect = Intersect(mask.rect, masks.back().rect);
                if (auto* s = g.GetComponent<engine::ScrollRect>(); s && s->Enabled()) {
                    mask.x = s->horizontal;
                    mask.y = s->vertical;
                }
                masks.push_back(mask);
                masked = true;
            }
        for (const auto& c : g.Components()) {
            auto* graphic = dynamic_cast<engine::Graphic*>(c.get());
            if (!graphic || c->IsDestroyed() || !graphic->Enabled() || !graphic->rectTransform() || !Drawn(*graphic))
                continue;
            Element e;
            e.object = &g;
            e.graphic = graphic;
            // The full rectangle is stored. The clipped one serves just to decide hidden, because
            // Bounds needs to see how far an element sticks out.
            e.rect = graphic->rectTransform()->WorldRect();
            engine::Rect seen = e.rect;
            if (!masks.empty()) {
                e.clipped = true;
                e.clip = masks.back().rect;
                e.scrollsX = masks.back().x;
                e.scrollsY = masks.back().y;
                seen = Intersect(seen, e.clip);
            }
            seen = Intersect(seen, screen);
            // A strip of 1 pixel or less counts as unseen. Hidden elements stay in the list and
            // the checks skip them.
            e.hidden = seen.width <= kSlack || seen.height <= kSlack;
            elements_.push_back(e);
        }
        // Children follow their parent, so elements_ ends up in drawing order, later entries on
        // top. The covering pass below depends on this.
        for (engine::Transform* child : g.transform().Children()) go(child->gameObject());
        // Without this the siblings that follow would be clipped by a mask that is not above them.
        if (masked) masks.pop_back();
    };
    for (engine::Canvas* canvas : engine::UISystem::RootCanvasesInOrder(engine_))
        if (canvas && canvas->HasOwner()) go(canvas->gameObject());
    // What an opaque picture over the whole screen covers (the home screen over the menu built
    // behind it) is not seen.
    for (size_t i = elements_.size(); i-- > 0;) {
        // Goes from the top-most element down and stops at the first full cover, since all that
        // lies below it is hidden by then.
        const Element& e = elements_[i];
        if (e.hidden || e.graphic->DrawColor().a < 0.99f || !dynamic_cast<engine::Image*>(e.graphic)) continue;
        if (!Inside(screen, e.rect)) continue;
        for (size_t j = 0; j < i; ++j) elements_[j].hidden = true;
        break;
    }
}

// An element can give several findings: one for its mask, one for the screen and one for each
// enclosing button or ad it leaves.
void LayoutAudit::Bounds() {
    const engine::Rect screen{0, 0, size_.x, size_.y};
    for (const Element& e : elements_) {
        if (e.hidden) continue;
        engine::Rect r = e.rect;
        if (e.clipped) {
            // A scrolling strip may cut its items along the way it scrolls, never across.
            engine::Rect allowed = e.clip;
            // Along the scrolling axis the allowed span becomes the element's own, so that axis
            // always passes. With a clip of x 0..540, y 100..200, an item at x 500..620, y
            // 110..190 is fine, but one at y 90..190 is reported.
            if (e.scrollsX) allowed = {r.x, allowed.y, r.width, allowed.height};
            if (e.scrollsY) allowed = {allowed.x, r.y, allowed.width, r.height};
            if (!Inside(r, allowed))
                Fail(Path(*e.object), "cut by its mask: " + Describe(r) + " outside " + Describe(e.clip));
            // Only the part left by the mask is held to the screen; an item scrolled out of view
            // sideways is not off the screen.
            r = Intersect(r, e.clip);
        }
        if (!Inside(r, screen)) Fail(Path(*e.object), "off the screen: " + Describe(r) + " outside " + Describe(screen));
        // Begins at the parent, so a button's own picture is not compared with itself. The
        // unclipped rectangle is used, as scrolling moves cell and content together.
        for (const engine::Transform* t = e.object->transform().Parent(); t; t = t->Parent()) {
            const engine::GameObject& cell = t->gameObject();
            if (!cell.GetComponent<engine::Button>() && !cell.GetComponent<ZOLT::AdNativeObject>()) continue;
            auto* rt = cell.GetComponent<engine::RectTransform>();
            if (rt && !Inside(e.rect, rt->WorldRect()))
                Fail(Path(*e.object), "out of " + cell.name + ": " + Describe(e.rect) + " outside " + Describe(rt->WorldRect()));
        }
    }
}

void LayoutAudit::Backdrops() {
    for (const Element& e : elements_) {
        auto* image = dynamic_cast<engine::Image*>(e.graphic);
        // Looks for an Image with no sprite that is at least half opaque; fainter tints are let
        // through.
        if (!image || image->sprite || e.hidden || image->DrawColor().a < 0.5f) continue;
        if (e.rect.width >= size_.x - kSlack && e.rect.height >= size_.y - kSlack) continue;   // a dim
        bool ad = false;
        // Starts at the object itself, unlike the other walks, so a picture sitting directly on
        // the ad object is excused too.
        for (const engine::Transform* t = &e.object->transform(); t && !ad; t = t->Parent())
            ad = t->gameObject().GetComponent<ZOLT::AdNativeObject>() != nullptr;
        if (!ad) Fail(Path(*e.object), "a square plain-colour backdrop: " + Describe(e.rect));
    }
}

// Returns the interactive elements a player can hit, with rectangles trimmed to their visible
// part. The raycasts are repeated on every call.
std::vector<LayoutAudit::Element> LayoutAudit::Controls() const {
    std::vector<Element> out;
    // With no event system nothing can be raycast, so every visible control counts as reachable
    // and the pointer is not touched.
    auto* events = engine::EventSystem::Get();
    for (const Element& e : elements_) {
        if (e.hidden || !Interactive(*e.object)) continue;
        // An object with several graphics is listed once, by its first visible one; otherwise it
        // would be compared with itself in Overlaps.
        if (std::any_of(out.begin(), out.end(), [&](const Element& o) { return o.object == e.object; })) continue;
        Element seen = e;
        if (e.clipped) seen.rect = Intersect(e.rect, e.clip);
        seen.rect = Intersect(seen.rect, {0, 0, size_.x, size_.y});
        // Reachable when the top-most hit at its centre or at one of four inner points is the
        // control itself or something it holds: a popup over it hides it from the player.
        bool reachable = events == nullptr;
        const engine::Rect& r = seen.rect;
        // Fractions of the visible part: for a control at 100,200 of 80x40 the first two points
        // are 140,220 and 120,210. One free point is enough.
        for (glm::vec2 f : {glm::vec2(0.5f), glm::vec2(0.25f), glm::vec2(0.75f), glm::vec2(0.25f, 0.75f),
                            glm::vec2(0.75f, 0.25f)}) {
            if (reachable) break;
            const auto hits = events->RaycastAll({r.x + r.width * f.x, r.y + r.height * f.y});
            // The hit is often a child, such as the label on a button, hence the ancestor test.
            if (!hits.empty() && hits.front().gameObject &&
                (hits.front().gameObject == e.object || IsAncestor(*e.object, *hits.front().gameObject)))
                reachable = true;
        }
        if (reachable) out.push_back(seen);
    }
    return out;
}

void LayoutAudit::Overlaps() {
    const auto controls = Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const Element& a = controls[i];
        if (banner_.height > 0 && Overlap(a.rect, banner_))
            Fail(Path(*a.object), "under the banner: " + Describe(a.rect) + " and " + Describe(banner_));
        // Starting after i reports each pair once.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Element& b = controls[j];
            // A control inside another lies over it by design.
            if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
            // A control over the whole screen is a popup's backdrop catching the taps around it.
            const engine::Rect screen{0, 0, size_.x, size_.y};
            if (Inside(screen, a.rect) || Inside(screen, b.rect)) continue;
            if (Overlap(a.rect, b.rect))
                Fail(Path(*a.object), "overlaps " + Path(*b.object) + ": " + Describe(a.rect) + " and " + Describe(b.rect));
        }
    }
}

// The area must be in the same screen pixels as the elements, counted from the bottom.
void LayoutAudit::ClearOfControls(const std::string& what, engine::Rect area) {
    for (const Element& c : Controls())
        if (Overlap(c.rect, area)) Fail(Path(*c.object), "over " + what + ": " + Describe(c.rect) + " and " + Describe(area));
}

engine::Rect LayoutAudit::ShapeBox(const engine::GameObject& g) {
    auto* rt = g.GetComponent<engine::RectTransform>();
    // The empty rectangle tells Texts that there is no shape to hold the text to.
    if (!rt) return {};
    const engine::Rect r = rt->WorldRect();
    auto* image = g.GetComponent<engine::Image>();
    const std::string sprite = image && image->Enabled() && image->sprite ? image->sprite->name() : "";
    // The part of a shaped picture that text may cover: a title ribbon's front band without its
    // tails and rounded ends (the picture is 520 x 140, the band x 50..470, y 14..114 from the
    // top, corners of radius 20); a pill's straight part.
    auto part = [&](float x0, float y0, float x1, float y1) {
        return engine::Rect{r.x + r.width * x0, r.y + r.height * y0, r.width * (x1 - x0), r.height * (y1 - y0)};
    };
    // Heights are turned to count from the bottom, so 14..114 becomes 26..126, and the sides are
    // drawn in by 10 to 60..460. A ribbon shown at 260x70 gives x 30..230, y 13..63.
    if (sprite == "title_ribbon") return part(60.0f / 520, 26.0f / 140, 460.0f / 520, 126.0f / 140);
    if (sprite == "name_pill") {
        // The cap at half the width keeps the remaining width from going negative. A 200x50 pill
        // has an inset of 15 and leaves 170.
        const float inset = std::min(r.width / 2, r.height * 0.3f);
        return {r.x + inset, r.y, r.width - 2 * inset, r.height};
    }
    return r;
}

void LayoutAudit::Texts(engine::TextRasterizer& rasterizer) {
    for (const Element& e : elements_) {
        auto* label = dynamic_cast<engine::Text*>(e.graphic);
        if (!label || e.hidden) continue;
        engine::TextRequest req;
        float scale = 1.0f;
        if (!label->ShownRequest(req, scale, &rasterizer)) continue;
        const engine::Rect local = label->rectTransform()->LocalRect();
        // Measured in the request's pixels; dividing by the scale brings it to the label's local
        // units, in which its rectangle is given.
        const glm::vec2 size = glm::vec2(rasterizer.Measure(req)) / scale;
        const std::string what = fmt::format("text \"{}\" at {} px", req.text, req.fontSize);
        // Read on a phone: no smaller than 10 pixels of a 540-pixel-wide screen, and in
        // proportion on wider ones.
        const float smallest = kReadable * size_.x / 540.0f;
        // The half pixel forgives rounding: on a 1080-wide screen the limit is 20, so 19 is
        // reported and 20 is not.
        if (!req.text.empty() && static_cast<float>(req.fontSize) < smallest - 0.5f)
            Fail(Path(*e.object), fmt::format("{} is too small to read: under {:.0f} px", what, smallest));
        if (size.x > local.width + kSlack || size.y > local.height + kSlack) {
            Fail(Path(*e.object), fmt::format("{} does not fit: needs {:.0f}x{:.0f} in {}", what, size.x, size.y,
                                              Describe(e.rect)));
            // Text too big for its own label is reported for that alone, not again for leaving the
            // shape.
            continue;
        }
        // Where the text is drawn, as the label places it; it stays on the shape it is written on.
        float x = local.x, y = local.y;
        // The alignment counts row by row, three columns to a row, top row first: the remainder is
        // the column, the quotient the row. Value 5 is right in the middle row. Reordering that
        // enum would break both switches.
        switch (static_cast<int>(label->alignment) % 3) {
        case 1: x = local.center().x - size.x / 2; break;
        case 2: x = local.xMax() - size.x; break;
        default: break;
        }
        switch (static_cast<int>(label->alignment) / 3) {
        case 0: y = local.yMax() - size.y; break;
        case 1: y = local.center().y - size.y / 2; break;
        default: break;
        }
        const engine::Transform& t = e.object->transform();
        const glm::vec3 lo = t.TransformPoint({x, y, 0}), hi = t.TransformPoint({x + size.x, y + size.y, 0});
        // A negative scale swaps the corners, so the minimum and the absolute difference keep the
        // size positive.
        const engine::Rect drawn{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
        const engine::Transform* parent = t.Parent();
        if (!parent) continue;
        const engine::Rect shape = ShapeBox(parent->gameObject());
        if (shape.width > 0 && !Inside(drawn, shape))
            Fail(Path(*e.object), fmt::format("{} leaves {}: {} outside {}", what, parent->gameObject().name,
                                              Describe(drawn), Describe(shape)));
    }
}

// The map goes from the English text to its translation. A label must match a key whole and
// exactly. The two sides are not compared, so entries that read the same in both languages must be
// left out by the caller.
void LayoutAudit::Untranslated(const std::map<std::string, std::string>& english, const std::string& language) {
    for (const Element& e : elements_) {
        auto* label = dynamic_cast<engine::Text*>(e.graphic);
        if (!label || e.hidden) continue;
        const auto it = english.find(label->GetText());
        if (it != english.end())
            Fail(Path(*e.object), fmt::format("shows \"{}\" in English; in {} it reads \"{}\"", it->first, language,
                                              it->second));
    }
}

// Counts single pixels that stand out from all four neighbours while the opposite neighbours
// resemble each other, as in a checkerboard. The area is not scaled, so it must be in the
// picture's pixels.
int LayoutAudit::DitherPixels(const engine::PixelBuffer& picture, const engine::Rect& area) {
    if (picture.Empty()) return 0;
    // Rows of the picture count from the top; the area's from the bottom.
    const int x0 = std::max(1, static_cast<int>(std::floor(area.x)));
    const int x1 = std::min(picture.width - 1, static_cast<int>(std::ceil(area.xMax())));
    // In a picture 960 high, an area of y 100..200 becomes rows 760..859. The bounds keep one
    // pixel from the border because the neighbours are read; an area outside the picture leaves
    // the loops empty.
    const int y0 = std::max(1, picture.height - static_cast<int>(std::ceil(area.yMax())));
    const int y1 = std::min(picture.height - 1, picture.height - static_cast<int>(std::floor(area.y)));
    // Sum of the differences in the first three bytes, from 0 to 765.
    auto differ = [&](int ax, int ay, int bx, int by) {
        const std::uint8_t* a = picture.At(ax, ay);
        const std::uint8_t* b = picture.At(bx, by);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    constexpr int kApart = 48, kAlike = 24;
    int dots = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // At a plain edge, or on a line one pixel wide, some neighbour has the pixel's own
            // colour, so it is dropped here.
            if (differ(x, y, x - 1, y) < kApart || differ(x, y, x + 1, y) < kApart) continue;
            if (differ(x, y, x, y - 1) < kApart || differ(x, y, x, y + 1) < kApart) continue;
            // Sorts out steep gradients: greys 0, 20, 40 in a row differ by 60 at each step, but
            // the outer two are 120 apart.
            if (differ(x - 1, y, x + 1, y) > kAlike || differ(x, y - 1, x, y + 1) > kAlike) continue;
            ++dots;
        }
    return dots;
}

void LayoutAudit::Dither(const std::string& what, const engine::PixelBuffer& picture, const engine::Rect& area) {
    // Eight dots still pass; nine are reported.
    const int dots = DitherPixels(picture, area);
    // A stray dot or two where edges meet is no pattern.
    if (dots > 8) Fail(what, fmt::format("dithered: {} checker dots in {}", dots, Describe(area)));
}

void LayoutAudit::Aspects() {
    for (const Element& e : elements_) {
        auto* image = dynamic_cast<engine::Image*>(e.graphic);
        // An image that preserves its aspect may have a rectangle of other proportions without
        // being squashed.
        if (!image || !image->sprite || image->preserveAspect || e.hidden || Stretchable(image->sprite->name())) continue;
        const auto s = image->sprite->rect();
        // Keeps the divisions below from a zero divisor.
        if (s.width <= 0 || s.height <= 0 || e.rect.width <= 0 || e.rect.height <= 0) continue;
        const float want = s.width / s.height, got = e.rect.width / e.rect.height;
        // The tolerance is relative: a square picture shown at 103x100 passes, at 105x100 it is
        // reported. The unclipped rectangle is used, so being cut by a mask does not look like
        // squashing.
        if (std::fabs(got / want - 1.0f) > 0.04f)
            Fail(Path(*e.object), fmt::format("picture {} squashed: {} for a {:.0f}x{:.0f} picture", image->sprite->name(),
                                              Describe(e.rect), s.width, s.height));
    }
}

} // namespace app_test
