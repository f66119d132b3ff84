#pragma once
// Small helpers that assemble the game's UI elements in code: rectangles, pictures, labels and
// buttons on the canvas of the current scene.
#include "engine/core/GameObject.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace engine {
class Button;
class HorizontalLayoutGroup;
class HorizontalOrVerticalLayoutGroup;
class ScrollRect;
class Image;
class RectTransform;
class Scene;
class Text;
}

namespace game {

class UiBuild {
public:
    /// A row (`horizontal`) or a column of children laid out at their own sizes, centred, with
    /// `spacing` canvas units between them.
    static engine::HorizontalOrVerticalLayoutGroup* CentredLine(engine::GameObject* g, bool horizontal, float spacing);
    /// What HorizontalScroll made.
    struct Scroll {
        engine::GameObject* content = nullptr;
        engine::RectTransform* contentRect = nullptr;
        engine::HorizontalLayoutGroup* row = nullptr;
        engine::ScrollRect* scroll = nullptr;
    };
    /// Makes `strip` a horizontally scrolling viewport: a content child `contentName` of
    /// `contentSize` pinned to its left edge, laying its children out in a row (left, centred
    /// vertically, sizes kept) and growing with them.
    static Scroll HorizontalScroll(engine::GameObject* strip, const std::string& contentName, glm::vec2 contentSize);
    static engine::GameObject* Node(engine::Scene& scene, const std::string& name, engine::GameObject* parent = nullptr);
    /// A UI element anchored at `anchor` (both min and max), pivot centred, `size` in canvas pixels.
    static engine::RectTransform* Rect(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
    /// Stretches over the whole parent.
    static engine::RectTransform* Fill(engine::GameObject* g);
    /// An image with the sprite at resource path `sprite` ("" for none).
    static engine::Image* ImageOf(engine::GameObject* g, const std::string& sprite);
    /// A centred label filling `parent`, ignored by the pointer. It shrinks to fit its rectangle
    /// (down to 60% of `size`) and wraps inside it when even that is too wide.
    static engine::Text* Label(engine::GameObject* parent, const std::string& text, int size,
                               glm::vec4 color = {0.23f, 0.16f, 0.29f, 1});
    /// The label of a title ribbon ("Sprites/UI/title_ribbon" on `ribbon`): it sits on the
    /// ribbon's front band, clear of its tails and rounded ends, and shrinks (then wraps) to fit it.
    static engine::Text* RibbonLabel(engine::GameObject* ribbon, const std::string& text, int size,
                                     glm::vec4 color = glm::vec4(1.0f));
    /// Makes `text` show the translation of `key` in the current language and follow every
    /// language change (a LanguageChild beside it); returns `text`.
    static engine::Text* Translated(engine::Text* text, const std::string& key);
    /// A button with a picture and, unless `text` is empty, a label child.
    static engine::Button* ButtonOf(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                                    glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text);
};

} // namespace game
