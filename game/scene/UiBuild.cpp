/*
 * Assembles UI objects in code: scene nodes, their rectangles, and the graphics, text, buttons and
 * layout groups on them. The larger helpers build on the small ones: a button is a node, a
 * rectangle, an image and perhaps a label, and a label is a child that fills its parent. No state
 * is kept between calls. Rect and Fill reuse a RectTransform that is already there, whereas the
 * image, button, line and scroll helpers add their components on every call.
 */
#include "game/scene/UiBuild.h"

#include "framework/localisation/LanguageChild.h"

#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/content/ContentLibrary.h"

#include <algorithm>

namespace game {

engine::GameObject* UiBuild::Node(engine::Scene& scene, const std::string& name, engine::GameObject* parent) {
    return scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
}

engine::RectTransform* UiBuild::Rect(engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto* r = g->GetComponent<engine::RectTransform>();
    if (!r) r = g->AddComponent<engine::RectTransform>();
    // Equal anchors make a single point, so the size delta is the element's own size. The pivot is
    // left alone; HorizontalScroll changes it afterwards.
    r->SetAnchorMin(anchor);
    r->SetAnchorMax(anchor);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
}

engine::RectTransform* UiBuild::Fill(engine::GameObject* g) {
    auto* r = g->GetComponent<engine::RectTransform>();
    if (!r) r = g->AddComponent<engine::RectTransform>();
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 1});
    // With the anchors on opposite corners the size delta is the difference from the parent's
    // size, so zero matches the parent exactly.
    r->SetSizeDelta({0, 0});
    r->SetAnchoredPosition({0, 0});
    return r;
}

engine::Image* UiBuild::ImageOf(engine::GameObject* g, const std::string& sprite) {
    auto* image = g->AddComponent<engine::Image>();
    if (!sprite.empty()) image->sprite = engine::Resources::LoadSprite(sprite, ContentLibrary::kPixelsPerUnit);
    return image;
}

engine::Text* UiBuild::Label(engine::GameObject* parent, const std::string& text, int size, glm::vec4 color) {
    auto* g = parent->scene()->CreateGameObject("Label", &parent->transform());
    Fill(g);
    auto* t = g->AddComponent<engine::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->alignment = engine::TextAnchor::MiddleCenter;
    // Otherwise a label over a button's picture would itself be a target for the tap.
    t->raycastTarget = false;
    t->resizeTextForBestFit = true;
    // Multiplying first matters in whole numbers: 44 * 3 / 5 is 26, while 3 / 5 alone would be 0.
    // A size of 1 would also give 0, hence the floor of 1.
    t->resizeTextMinSize = std::max(1, size * 3 / 5);
    return t;
}

engine::Text* UiBuild::RibbonLabel(engine::GameObject* ribbon, const std::string& text, int size, glm::vec4 color) {
    // The ribbon's picture is 520 x 140: its front band spans x 50..470 and y 14..114 (from the
    // top) with corners of radius 20; the text keeps inside the band's straight part.
    auto* band = Node(*ribbon->scene(), "Band", ribbon);
    auto* r = Fill(band);
    // Anchors count from the bottom, so the band's y 14..114 from the top is 26..126 here; 30..120
    // leaves 4 units below and 6 above, and x 64..456 leaves 14 at each side. Being fractions,
    // they scale with the ribbon.
    r->SetAnchorMin({64.0f / 520.0f, 30.0f / 140.0f});
    r->SetAnchorMax({456.0f / 520.0f, 120.0f / 140.0f});
    return Label(band, text, size, color);
}

engine::Text* UiBuild::Translated(engine::Text* text, const std::string& key) {
    if (!text) return nullptr;
    // A second call on the same text reuses its LanguageChild and only changes the key.
    auto* child = text->gameObject().GetComponent<ZOLT::LanguageChild>();
    if (!child) child = text->gameObject().AddComponent<ZOLT::LanguageChild>();
    child->_text = text;
    child->SetKey(key);
    return text;
}

engine::Button* UiBuild::ButtonOf(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                                  glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text) {
    auto* g = Node(*parent->scene(), name, parent);
    Rect(g, anchor, position, size);
    auto* image = ImageOf(g, sprite);
    auto* button = g->AddComponent<engine::Button>();
    button->targetGraphic = image;
    if (!text.empty()) Label(g, text, 44);
    return button;
}

engine::HorizontalOrVerticalLayoutGroup* UiBuild::CentredLine(engine::GameObject* g, bool horizontal, float spacing) {
    engine::HorizontalOrVerticalLayoutGroup* line = nullptr;
    if (horizontal) line = g->AddComponent<engine::HorizontalLayoutGroup>();
    else line = g->AddComponent<engine::VerticalLayoutGroup>();
    line->spacing = spacing;
    // Without forced expansion, spare room is not shared out among the children, so they stay
    // together in the middle, `spacing` apart.
    line->childForceExpandWidth = false;
    line->childForceExpandHeight = false;
    line->childAlignment = engine::TextAnchor::MiddleCenter;
    return line;
}

UiBuild::Scroll UiBuild::HorizontalScroll(engine::GameObject* strip, const std::string& contentName,
                                          glm::vec2 contentSize) {
    Scroll out;
    out.content = Node(*strip->scene(), contentName, strip);
    out.contentRect = Rect(out.content, {0.0f, 0.5f}, {0, 0}, contentSize);
    // The left pivot makes the content grow rightwards only. With a centred one, growing from 600
    // to 1000 would push the left edge 200 units out of the strip.
    out.contentRect->SetPivot({0.0f, 0.5f});
    out.contentRect->SetAnchoredPosition({0, 0});
    out.row = out.content->AddComponent<engine::HorizontalLayoutGroup>();
    out.row->childForceExpandWidth = false;
    out.row->childForceExpandHeight = false;
    out.row->childAlignment = engine::TextAnchor::MiddleLeft;
    // The fitter takes over the width, so `contentSize.x` is only a starting value.
    out.content->AddComponent<engine::ContentSizeFitter>()->horizontalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    out.scroll = strip->AddComponent<engine::ScrollRect>();
    out.scroll->content = out.contentRect;
    // `strip` needs its RectTransform before this call; none is added here.
    out.scroll->viewport = strip->GetComponent<engine::RectTransform>();
    out.scroll->vertical = false;
    return out;
}

} // namespace game
