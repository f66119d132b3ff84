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

#include <algorithm>

namespace ZOLT {

namespace {

constexpr float kCardWidth = 274;
constexpr float kCardHeight = 304;

engine::GameObject* Child(engine::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    auto* g = engine::GameObject::Create(name, &parent.transform());
    auto* rt = g->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return g;
}

/// Text shrinks to fit its view, not below `minSize`: an ad's own texts are longer than the
/// sample's, and still read at the smallest size.
engine::Text* Label(engine::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size, int fontSize,
                    glm::vec4 color, engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft, int minSize = 20) {
    auto* g = Child(parent, name, pos, size);
    auto* t = g->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = anchor;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = std::min(minSize, fontSize);
    g->AddComponent<engine::BoxCollider2D>()->size = size;
    return t;
}

engine::RawImage* Picture(engine::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    auto* g = Child(parent, name, pos, size);
    auto* r = g->AddComponent<engine::RawImage>();
    g->AddComponent<engine::BoxCollider2D>()->size = size;
    return r;
}

// A card of a drink tile's size (the drink menu shows it in a tile at its own size, the loading
// screen as it is), laid out top to bottom: icon and headline, advertiser, body, the ad's image,
// then price and store beside the call to action. Texts are set at 22 units or more and shrink
// to fit down to 20 at the least: on the smallest phones that is still 10 pixels.
void Build(engine::GameObject& root) {
    auto* rt = root.AddComponent<engine::RectTransform>();
    rt->SetSizeDelta({kCardWidth, kCardHeight});
    root.AddComponent<engine::Image>()->color = {0.97f, 0.97f, 0.95f, 1};
    auto* panel = root.AddComponent<AdNativeObject>();
    const glm::vec4 dark{0.12f, 0.12f, 0.15f, 1}, grey{0.35f, 0.35f, 0.4f, 1};
    panel->adIcon = Picture(root, "AdIcon", {-89, 100}, {72, 72});
    panel->adChoice = Picture(root, "AdChoices", {119, 134}, {24, 24});
    panel->headLine = Label(root, "Headline", {30, 108}, {150, 64}, 28, dark, engine::TextAnchor::MiddleLeft, 22);
    panel->advertiser = Label(root, "Advertiser", {0, 50}, {250, 28}, 22, grey);
    panel->body = Label(root, "Body", {0, 8}, {250, 54}, 22, grey, engine::TextAnchor::UpperLeft);
    panel->price = Label(root, "Price", {-67, -101}, {116, 28}, 24, dark);
    panel->store = Label(root, "Store", {-67, -131}, {116, 28}, 22, grey);
    auto* ctaFace = Child(root, "CTAButton", {71, -116}, {124, 56});
    ctaFace->AddComponent<engine::Image>()->color = {0.1f, 0.55f, 0.95f, 1};
    panel->CTA_text =
        Label(*ctaFace, "CTA", {0, 0}, {116, 52}, 26, {1, 1, 1, 1}, engine::TextAnchor::MiddleCenter, 20);
    auto* unused = Label(root, "CallToAction", {0, 0}, {10, 10}, 10, dark);
    unused->gameObject().SetActive(false);
    panel->callToAction = unused;
    // The image strip: adBGManager holds one copy of adBGFitter per ad image.
    auto* strip = Child(root, "Images", {0, -51}, {250, 54});
    auto* fitter = Child(*strip, "Image", {0, 0}, {250, 54});
    auto* view = Child(*fitter, "View", {0, 0}, {250, 54});
    view->AddComponent<engine::RawImage>();
    view->AddComponent<engine::AspectRatioFitter>()->SetAspectMode(engine::AspectRatioFitter::AspectMode::FitInParent);
    view->AddComponent<engine::BoxCollider2D>()->size = {250, 54};
    panel->adBGFitter = fitter;
    root.SetActive(false);
}

} // namespace

void RegisterItemAdTemplate() {
    // Whatever is already registered under this name is kept.
    if (engine::Resources::HasTemplate("item_ad")) return;
    engine::Resources::RegisterTemplate("item_ad", Build);
}

} // namespace ZOLT
