#pragma once
// A loaded native ad: its assets, and registration of the scene objects that show them, so the
// SDK can count impressions and clicks.
#include "sdk/mobileads/NativeImage.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace sdk {

class INativeAd {
public:
    virtual ~INativeAd() = default;

    /// Texts; an absent asset is an empty string.
    virtual std::string GetHeadlineText() const = 0;
    virtual std::string GetBodyText() const = 0;
    virtual std::string GetCallToActionText() const = 0;
    virtual std::string GetAdvertiserText() const = 0;
    virtual std::string GetPrice() const = 0;
    virtual std::string GetStore() const = 0;
    /// Images; null (or an empty list) when the ad has none.
    virtual NativeImagePtr GetIconTexture() const = 0;
    virtual NativeImagePtr GetAdChoicesLogoTexture() const = 0;
    virtual std::vector<NativeImagePtr> GetImageTextures() const = 0;

    /// Each returns true when the SDK accepts the view. The objects must stay alive while shown.
    virtual int RegisterImageGameObjects(const std::vector<engine::GameObject*>& views) = 0;
    virtual bool RegisterIconImageGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterAdChoicesLogoGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterHeadlineTextGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterBodyTextGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterCallToActionGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterAdvertiserTextGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterPriceGameObject(engine::GameObject* view) = 0;
    virtual bool RegisterStoreGameObject(engine::GameObject* view) = 0;
};

} // namespace sdk
