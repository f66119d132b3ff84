/*
 * Binds a pooled button to one topping and acts on taps. Init must run for each reuse: it sets the
 * ID, picture, lock label and listener. OnClick reads the bound ID and either drops the topping or
 * shows a video whose reward unlocks it.
 */
#include "game/items/TopingItemBtn.h"

#include "engine/render/Sprite.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/ads/AdManager.h"
#include "game/items/TopingManager.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"

namespace game {

// Fills just the empty references, so repeated calls are cheap and keep what is set. Init calls it
// as well, because TopingManager runs Init before it activates the button.
void TopingItemBtn::FetchParts() {
    if (!_image) _image = GetComponent<engine::Image>();
    if (!_fitter) _fitter = GetComponent<engine::AspectRatioFitter>();
    if (!_unlockText && transform().ChildCount() > 0) _unlockText = &transform().GetChild(0)->gameObject();
}

void TopingItemBtn::Awake() { FetchParts(); }

void TopingItemBtn::Init(int ID) {
    FetchParts();
    boundID = ID;
    auto* toppings = TopingManager::Instant();
    auto sprite = toppings ? toppings->GetImageToping(ID) : nullptr;
    if (_image) _image->sprite = sprite;
    // The height test avoids a division by zero. A 200 by 100 sprite gives a ratio of 2.
    if (_fitter && sprite && sprite->rect().size().y > 0)
        _fitter->SetAspectRatio(sprite->rect().size().x / sprite->rect().size().y);
    auto* button = GetComponent<engine::Button>();
    // Without this a reused button would call OnClick once for each Init it has been through.
    if (button) button->onClick.RemoveAllListeners();
    const bool unlocked = toppings && toppings->CheckUnlockItem(toppings->IDTopingUnlocks(), ID);
    // With no topping manager the button counts as locked.
    if (_unlockText) _unlockText->SetActive(!unlocked);
    if (!button) return;
    engine::Ref<TopingItemBtn> self(this);
    button->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void TopingItemBtn::OnClick() {
    if (auto* gm = GameManager::Instant()) gm->showiInterSequance();
    auto* toppings = TopingManager::Instant();
    if (!toppings) return;
    // Copied so that the reward unlocks the topping that was tapped, even if the pooled button is
    // bound to another one during the video.
    const int id = boundID;
    if (toppings->CheckUnlockItem(toppings->IDTopingUnlocks(), id)) {
        toppings->SpawToping(id);
        return;
    }
    auto* ads = ZOLT::AdManager::Instant();
    if (!ads) return;
    engine::Ref<TopingItemBtn> self(this);
    ads->ShowRewardVideo([self, id](ZOLT::RewardVideoState state) {
        if (state != ZOLT::RewardVideoState::Watched || !self) return;
        if (self->_image) self->_image->color = glm::vec4(1.0f);
        if (self->_unlockText) self->_unlockText->SetActive(false);
        if (auto* t = TopingManager::Instant()) t->UnlockItem(t->IDTopingUnlocks(), id, CONSTANTS::TOPING_keys);
    }, true);
}

} // namespace game
