/*
 * Fills a native ad panel in the scene with an ad's texts and pictures and keeps its click
 * colliders matched to what is drawn. Each text or image call finds its view through one lookup by
 * asset, so a view the panel lacks is skipped. Ad images go into copies of a template, whose inner
 * objects are handed back to the caller. FitCollider comes after filling, on an active panel: its
 * routine waits for the end of the frame, sizes the colliders and then checks the canvas.
 */
#include "framework/ads/AdNativeObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "framework/core/Debug.h"

#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ZOLT {

namespace {

constexpr const char* kCanvasWarning =
    "[Kestan3rdLib]===> This native ad panel is on a screen-space overlay canvas (or on none): it must be on a "
    "canvas that is not a screen-space overlay, or the ad cannot be clicked and its impressions are not recorded, "
    "even though it shows <====";

// Returns null for a missing or empty picture. The pixel data is used only if its size is width ×
// height × 4, so a 2 × 3 picture needs 24; any other size gives a texture of the same dimensions
// that never reads the data. The cast comes first so that the product is computed in size_t and
// not in int.
std::shared_ptr<engine::Texture> ToTexture(const sdk::NativeImagePtr& img) {
    if (!img || img->width <= 0 || img->height <= 0) return nullptr;
    // The ad's picture is shared, not copied: a large one is megabytes, and touching them for
    // the first time (a fresh copy) costs milliseconds in the frame the ad arrives in.
    if (img->rgba.size() == static_cast<size_t>(img->width) * img->height * 4)
        return engine::Texture::FromShared(img, "native_ad_image");
    return engine::Texture::FromPixels(engine::PixelBuffer(img->width, img->height), "native_ad_image");
}

void FitBox(engine::GameObject& g) {
    auto* box = g.GetComponent<engine::BoxCollider2D>();
    auto* rect = g.GetComponent<engine::RectTransform>();
    if (box && rect) box->size = rect->Size();   // the rectangle itself: stretched views have no size delta
}

} // namespace

void AdNativeObject::Awake() {
    rectTransform = GetComponent<engine::RectTransform>();
}

engine::Component* AdNativeObject::ViewComponent(Asset asset) const {
    switch (asset) {
        case Asset::Icon: return adIcon.Get();
        case Asset::AdChoices: return adChoice.Get();
        case Asset::Headline: return headLine.Get();
        // The call to action is shown by CTA_text; the separate callToAction field is not
        // consulted here.
        case Asset::CallToAction: return CTA_text.Get();
        case Asset::Advertiser: return advertiser.Get();
        case Asset::Body: return body.Get();
        case Asset::Price: return price.Get();
        case Asset::Store: return store.Get();
    }
    return nullptr;
}

engine::GameObject* AdNativeObject::ViewObject(Asset asset) const {
    auto* c = ViewComponent(asset);
    return c ? &c->gameObject() : nullptr;
}

void AdNativeObject::SetAssetText(Asset asset, const std::string& text) {
    auto* c = ViewComponent(asset);
    if (!c) return;
    if (auto* label = dynamic_cast<engine::Text*>(c)) label->SetText(text);
    // Activating the view also brings back one that HideAsset turned off for an earlier ad.
    c->gameObject().SetActive(true);
}

std::string AdNativeObject::AssetText(Asset asset) const {
    if (auto* label = dynamic_cast<engine::Text*>(ViewComponent(asset))) return label->GetText();
    return {};
}

void AdNativeObject::SetAssetImage(Asset asset, const sdk::NativeImagePtr& image) {
    auto* c = ViewComponent(asset);
    if (!c) return;
    // A null image clears the old texture, yet the view is still activated below.
    if (auto* raw = dynamic_cast<engine::RawImage*>(c)) raw->texture = ToTexture(image);
    c->gameObject().SetActive(true);
}

void AdNativeObject::HideAsset(Asset asset) {
    if (auto* g = ViewObject(asset)) g->SetActive(false);
}

engine::GameObject* AdNativeObject::adBGManager() const {
    if (!adBGFitter) return nullptr;
    auto* parent = adBGFitter->transform().Parent();
    return parent ? &parent->gameObject() : nullptr;
}

std::vector<engine::GameObject*> AdNativeObject::setAdBG(const std::vector<sdk::NativeImagePtr>& textures) {
    std::vector<engine::GameObject*> out;
    engine::GameObject* manager = adBGManager();
    if (!manager) {
        Debug::LogWarning("[Kestan3rdLib]===> Native panel has no image template (adBGFitter); images not shown <====");
        return out;
    }
    for (size_t k = 0; k < textures.size(); ++k) {
        engine::GameObject* item = nullptr;
        // The template is itself a child of the container, so it takes an image too. With only the
        // template present, three images reuse it for one and create two copies; a later call with
        // three creates none.
        if (static_cast<int>(k) < manager->transform().ChildCount()) {
            item = &manager->transform().GetChild(static_cast<int>(k))->gameObject();
        } else {
            item = engine::Instantiate(adBGFitter.Get(), adBGFitter->transform().Position(), glm::quat(1, 0, 0, 0),
                                       &manager->transform());
        }
        if (!item) continue;
        const auto& tex = textures[k];
        if (auto* fit = item->GetComponentInChildren<engine::AspectRatioFitter>(true)) {
            fit->SetAspectMode(engine::AspectRatioFitter::AspectMode::FitInParent);
            // A 1200 × 600 picture gives 2.0; a null one is treated as square.
            fit->SetAspectRatio(tex ? AspectOf(tex->width, tex->height) : 1.0f);
        }
        if (auto* raw = item->GetComponentInChildren<engine::RawImage>(true)) raw->texture = ToTexture(tex);
        item->SetActive(true);
        if (item->transform().ChildCount() > 0) out.push_back(&item->transform().GetChild(0)->gameObject());
    }
    return out;
}

void AdNativeObject::FitCollider() {
    // An inactive panel starts no routine, so its colliders keep their sizes until a call made
    // while it is active.
    if (!gameObject().ActiveInHierarchy()) return;
    StartCoroutine(WaitRoutine());
}

engine::Routine AdNativeObject::WaitRoutine() {
    co_await engine::WaitForEndOfFrame();
    for (auto* c : {adIcon.Get(), adChoice.Get(), CTA_text.Get(), advertiser.Get(), headLine.Get(), body.Get(), price.Get(),
                    store.Get()})
        if (c) FitBox(c->gameObject());
    // The first child is the same object setAdBG returns, so the collider sized here belongs to
    // the registered view.
    if (auto* manager = adBGManager())
        for (auto* child : manager->transform().Children())
            if (child->ChildCount() > 0) FitBox(child->GetChild(0)->gameObject());
    CheckCanvas();
}

// Walks up from the panel itself, and the nearest canvas alone decides. Reaching the root without
// finding one counts as a failure too.
void AdNativeObject::CheckCanvas() {
    for (engine::Transform* t = &transform(); t; t = t->Parent()) {
        if (auto* canvas = t->gameObject().GetComponent<engine::Canvas>()) {
            if (canvas->renderMode != engine::RenderMode::ScreenSpaceOverlay) return;
            break;
        }
    }
    Debug::LogError(kCanvasWarning);
    for (auto* c : {CTA_text.Get(), advertiser.Get(), headLine.Get(), body.Get()})
        if (auto* label = dynamic_cast<engine::Text*>(c)) {
            label->SetText(kCanvasWarning);
            label->color = glm::vec4(1, 0, 0, 1);
        }
}

} // namespace ZOLT
