#pragma once
// Checks the live UI tree of the running game the way a player looks at a screen: nothing drawn
// off the screen or cut by its mask, no two controls on top of each other, no label whose text
// does not fit, no picture squashed. Each finding names the screen, the element's path and the
// rectangles concerned, in screen pixels (origin lower-left).
#include "engine/render/PixelBuffer.h"
#include "engine/render/Rect.h"

#include <glm/vec2.hpp>

#include <map>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
class Graphic;
class TextRasterizer;
}

namespace app_test {

class LayoutAudit {
public:
    /// `screen` names the screen in the findings; `size` is the picture in pixels. `banner`, when
    /// its height is not zero, is the area the bottom banner covers: controls must stay out of it,
    /// pictures may run under it.
    LayoutAudit(engine::Engine& engine, std::string screen, glm::vec2 size, engine::Rect banner = {});

    /// Every visible element inside the screen and, under a mask, either wholly inside the mask
    /// or wholly hidden by it (a scrolling mask may cut along the direction it scrolls); what a
    /// control (a button, a tile) or an ad panel holds lies inside it.
    void Bounds();
    /// Visible, reachable controls (buttons, tiles, valves, topping buttons) do not overlap
    /// unless one holds the other or one covers the whole screen (a popup's backdrop).
    void Overlaps();
    /// Every visible label's text, as the renderer sets it (after shrinking to fit), fits its
    /// rectangle and stays on the shape of its parent (a ribbon's band, a pill's straight part,
    /// else the parent's rectangle), and is shown large enough to read (10 pixels on a screen
    /// 540 pixels wide, in proportion on wider ones).
    void Texts(engine::TextRasterizer& text);
    /// No visible label shows an English text where the language shown has its own: `english`
    /// maps each English text of the translation table to its text in that language (only the
    /// texts that differ). `language` names it in the findings.
    void Untranslated(const std::map<std::string, std::string>& english, const std::string& language);
    /// The part of `g`'s rectangle on the screen that text written on it may cover.
    static engine::Rect ShapeBox(const engine::GameObject& g);
    /// Plain colour rectangles show only as full-screen dims or inside an ad's own panel: a
    /// square fill behind a rounded picture shows at its corners.
    void Backdrops();
    /// Pictures (not the stretchable panels, buttons, frames and ribbons) keep their aspect.
    void Aspects();
    /// A world-space rectangle (a cup on the play area) stays clear of every reachable control;
    /// `what` names it in the findings.
    void ClearOfControls(const std::string& what, engine::Rect area);

    /// The pixels of `picture` inside `area` (screen pixels, origin lower-left) that differ from
    /// each of their four neighbours while the neighbours on either side match each other: the
    /// dots of a checker or dither pattern. Flat colour, soft gradients and smooth edges have none.
    static int DitherPixels(const engine::PixelBuffer& picture, const engine::Rect& area);
    /// A finding when the picture inside `area` is dithered (more than a few such dots).
    void Dither(const std::string& what, const engine::PixelBuffer& picture, const engine::Rect& area);

    /// Adds a finding of the screen.
    void Fail(const std::string& path, const std::string& what);
    /// Adds a finding as written.
    void Note(const std::string& finding) { findings_.push_back(finding); }
    const std::vector<std::string>& Findings() const { return findings_; }

    /// "x,y wxh" of a rectangle.
    static std::string Describe(const engine::Rect& r);
    /// Names from the root down to `g`, joined by "/".
    static std::string Path(const engine::GameObject& g);

    struct Element {
        engine::GameObject* object = nullptr;
        engine::Graphic* graphic = nullptr;
        engine::Rect rect;           ///< the element's rectangle on the screen
        bool clipped = false;        ///< under a mask
        engine::Rect clip;           ///< the mask's rectangle (the innermost, intersected)
        bool scrollsX = false, scrollsY = false;   ///< the innermost mask scrolls that way
        bool hidden = false;         ///< wholly outside the screen or its mask: not seen
    };
    /// The drawn elements of every canvas, in draw order (transparent ones left out).
    const std::vector<Element>& Elements() const { return elements_; }
    /// The controls a player can reach (the top-most hit at one of their points is theirs).
    std::vector<Element> Controls() const;

private:
    void Collect();

    engine::Engine& engine_;
    std::string screen_;
    glm::vec2 size_;
    engine::Rect banner_;
    std::vector<Element> elements_;
    std::vector<std::string> findings_;
};

} // namespace app_test
