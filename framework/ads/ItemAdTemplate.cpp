/*
 * Builds the native ad panel in code and registers the builder under a template name. Small
 * helpers create a placed rectangle and add a label or picture to it, and the builder wires the
 * results into the panel component's fields. The nesting of the image strip matters, because the
 * panel's image code relies on it.
 */
#include "framework/ads/ItemAdTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/resources/Resources.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdNativeObject.h"

namespace ZOLT {

namespace {

engine::GameObject* Child(engine::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    auto* g = engine::GameObject::Create(name, &parent.transform());
    auto* rt = g->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return g;
}

engine::Text* Label(engine::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size, int fontSize,
                    glm::vec4 color, engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft) {
    auto* g = Child(parent, name, pos, size);
    auto* t = g->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = anchor;
    // The collider starts at the authored size; the panel's wait routine later sets it to the
    // rectangle's actual size.
    g->AddComponent<engine::BoxCollider2D>()->size = size;
    return t;
}

engine::RawImage* Picture(engine::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    auto* g = Child(parent, name, pos, size);
    auto* r = g->AddComponent<engine::RawImage>();
    g->AddComponent<engine::BoxCollider2D>()->size = size;
    return r;
}

void Build(engine::GameObject& root) {
    auto* rt = root.AddComponent<engine::RectTransform>();
    rt->SetSizeDelta({500, 240});
    root.AddComponent<engine::Image>()->color = {0.97f, 0.97f, 0.95f, 1};
    auto* panel = root.AddComponent<AdNativeObject>();
    const glm::vec4 dark{0.12f, 0.12f, 0.15f, 1}, grey{0.4f, 0.4f, 0.45f, 1};
    panel->adIcon = Picture(root, "AdIcon", {-200, 70}, {80, 80});
    // Taking offsets from the panel's centre, the logo spans 222 to 246 across and 92 to 116 up,
    // just inside the 250 and 120 half sizes. The headline ends at 50 + 165 = 215, so it stays
    // clear of the logo.
    panel->adChoice = Picture(root, "AdChoices", {234, 104}, {24, 24});
    panel->headLine = Label(root, "Headline", {50, 92}, {330, 36}, 24, dark);
    panel->body = Label(root, "Body", {50, 48}, {330, 48}, 16, grey);
    panel->advertiser = Label(root, "Advertiser", {-160, -2}, {160, 24}, 14, grey);
    panel->price = Label(root, "Price", {20, -2}, {100, 24}, 14, dark);
    panel->store = Label(root, "Store", {130, -2}, {110, 24}, 14, grey);
    auto* ctaFace = Child(root, "CTAButton", {170, -80}, {140, 48});
    ctaFace->AddComponent<engine::Image>()->color = {0.1f, 0.55f, 0.95f, 1};
    panel->CTA_text = Label(*ctaFace, "CTA", {0, 0}, {140, 48}, 18, {1, 1, 1, 1}, engine::TextAnchor::MiddleCenter);
    // This label fills the callToAction field but stays inactive, since the call-to-action text is
    // written to CTA_text.
    auto* unused = Label(root, "CallToAction", {0, 0}, {10, 10}, 10, dark);
    unused->gameObject().SetActive(false);
    panel->callToAction = unused;
    // The image strip: adBGManager holds one copy of adBGFitter per ad image.
    auto* strip = Child(root, "Images", {-70, -80}, {340, 70});
    // Three levels are needed: the strip is the container that adBGManager finds as the fitter's
    // parent, the fitter is what gets copied, and the view is the first child that is returned for
    // registration. Removing a level would make the panel copy or register the wrong object.
    auto* fitter = Child(*strip, "Image", {0, 0}, {340, 70});
    auto* view = Child(*fitter, "View", {0, 0}, {340, 70});
    view->AddComponent<engine::RawImage>();
    view->AddComponent<engine::AspectRatioFitter>()->SetAspectMode(engine::AspectRatioFitter::AspectMode::FitInParent);
    view->AddComponent<engine::BoxCollider2D>()->size = {340, 70};
    panel->adBGFitter = fitter;
    // The panel starts hidden, so whoever loads it must activate it before fitting its colliders.
    root.SetActive(false);
}

} // namespace

void RegisterItemAdTemplate() {
    // Whatever is already registered under this name is kept.
    if (engine::Resources::HasTemplate("item_ad")) return;
    engine::Resources::RegisterTemplate("item_ad", Build);
}

} // namespace ZOLT
