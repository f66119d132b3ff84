#pragma once
// A native ad panel: the game's own UI that shows one native ad.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "sdk/mobileads/NativeImage.h"

#include <string>
#include <vector>

namespace engine {
class RawImage;
class Text;
class RectTransform;
}

namespace ZOLT {

/// Placed in the scene once per native ID (or built from the "item_ad" template). The mediator
/// fills its labels and images from a loaded ad and registers their objects with the SDK, so the
/// SDK counts impressions and clicks. Every asset view carries a 2D box collider that is sized to
/// the view when the panel is shown. The panel must sit on a canvas that is not drawn as a
/// screen-space overlay, or clicks and impressions are not recorded (it then says so in red).
class AdNativeObject : public engine::Component {
    ENGINE_COMPONENT(AdNativeObject)
public:
    engine::Ref<engine::Component> adIcon;        // raw image
    engine::Ref<engine::Component> adChoice;      // raw image
    engine::Ref<engine::GameObject> adBGFitter;   // template of one ad image
    engine::Ref<engine::Component> callToAction;  // text label; not filled
    engine::Ref<engine::Component> advertiser;    // text labels
    engine::Ref<engine::Component> headLine;
    engine::Ref<engine::Component> body;
    engine::Ref<engine::Component> price;
    engine::Ref<engine::Component> store;
    engine::Ref<engine::Component> CTA_text;      // rich text label
    engine::Ref<engine::Component> rectTransform; // the panel's own rectangle

    /// The views the mediator fills, by asset.
    enum class Asset { Icon, AdChoices, Headline, CallToAction, Advertiser, Body, Price, Store };

    void Awake() override;
    unsigned FrameCalls() const override { return 0; }

    /// The parent of adBGFitter: the container of all image copies (nullptr without a fitter).
    engine::GameObject* adBGManager() const;
    /// One image view per texture, reusing children of adBGManager; returns the registered
    /// objects (each copy's first child).
    std::vector<engine::GameObject*> setAdBG(const std::vector<sdk::NativeImagePtr>& textures);
    /// Starts the wait routine: colliders sized to their views at the end of the frame.
    void FitCollider();

    /// The scene object showing `asset`, or nullptr when the panel has no such view.
    engine::GameObject* ViewObject(Asset asset) const;
    /// Writes a text asset into its label (and activates it).
    void SetAssetText(Asset asset, const std::string& text);
    /// Shows an image asset (icon or ad-choices logo).
    void SetAssetImage(Asset asset, const sdk::NativeImagePtr& image);
    /// Deactivates the asset's view.
    void HideAsset(Asset asset);
    /// Current text of a text asset ("" when none).
    std::string AssetText(Asset asset) const;

    /// Aspect ratio the fitter of an image of w × h pixels gets.
    static float AspectOf(int w, int h) { return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f; }

private:
    engine::Routine WaitRoutine();
    void CheckCanvas();
    engine::Component* ViewComponent(Asset asset) const;
};

} // namespace ZOLT
