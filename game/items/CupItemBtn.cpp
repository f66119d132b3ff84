/*
 * Links a cup button to the unlock list and the rewarded video. Start sets the first look and
 * registers the click; OnClick tests the lock again at each tap, so an unlock made meanwhile
 * counts at once.
 */
#include "game/items/CupItemBtn.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/ads/AdManager.h"
#include "framework/core/Debug.h"
#include "game/items/CupManager.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"

namespace game {

void CupItemBtn::Start() {
    auto* cups = CupManager::Instant();
    if (cups && cups->CheckUnlockItem(cups->IDCupUnlock(), ID)) {
        if (auto* image = GetComponent<engine::Image>()) image->color = glm::vec4(1.0f);
    } else if (transform().ChildCount() > 0) {
        transform().GetChild(0)->gameObject().SetActive(true);
    }
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        ZOLT::Debug::LogError("CupItemBtn " + gameObject().name + ": no button on the object, the cup cannot be chosen");
        return;
    }
    // The listener holds a Ref and tests it, so a click after the button is destroyed does
    // nothing.
    engine::Ref<CupItemBtn> self(this);
    button->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void CupItemBtn::OnClick() {
    if (auto* gm = GameManager::Instant()) gm->showiInterSequance();
    auto* cups = CupManager::Instant();
    if (!cups) return;
    if (cups->CheckUnlockItem(cups->IDCupUnlock(), ID)) {
        // False selects the normal mode, without the buffet scale and position.
        cups->ChangeCup(_template.Get(), false);
        return;
    }
    auto* ads = ZOLT::AdManager::Instant();
    if (!ads) return;
    engine::Ref<CupItemBtn> self(this);
    ads->ShowRewardVideo([self](ZOLT::RewardVideoState state) {
        // Any result but a full watch leaves the cup locked. The button may also be gone by the
        // time the video ends.
        if (state != ZOLT::RewardVideoState::Watched || !self) return;
        // The manager is fetched again, as it may have changed during the video.
        if (auto* cups = CupManager::Instant()) cups->UnlockItem(cups->IDCupUnlock(), self->ID, CONSTANTS::CUP_keys);
        self->SetUnlockedLook();
    }, true);
}

void CupItemBtn::SetUnlockedLook() {
    if (auto* image = GetComponent<engine::Image>()) image->color = glm::vec4(1.0f);
    if (transform().ChildCount() > 0) transform().GetChild(0)->gameObject().SetActive(false);
}

} // namespace game
