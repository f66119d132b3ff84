/*
 * Turns one item of a step into a tappable tile and carries the tap through to the menu. Init
 * copies the item's data and sets the lock state; a tap enters ClickLock, which goes straight to
 * OnClick_Item or first through a rewarded video and Unlock. OnClick_Item hands the choice to the
 * menu, so Init must have supplied that menu before a tap can select anything.
 */
#include "game/menus/ItemControl.h"

#include "engine/ui/Button.h"
#include "framework/ads/AdManager.h"
#include "framework/core/Debug.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingManager.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"

namespace game {

void ItemControl::Start() {
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        ZOLT::Debug::LogError("ItemControl " + gameObject().name + ": no button on the tile, it cannot be tapped");
        return;
    }
    // The listener holds a Ref instead of a bare pointer, so a click after the tile is gone does
    // nothing.
    engine::Ref<ItemControl> self(this);
    button->onClick.AddListener([self] {
        if (self) self->ClickLock();
    });
}

void ItemControl::Init(std::shared_ptr<LevelBuffet> levelBuffet, MenuBuffet* menu, int /*id*/) {
    if (!levelBuffet) {
        ZOLT::Debug::LogError("ItemControl.Init: no item given, the tile stays empty");
        return;
    }
    // The id comes from the item, not from the unnamed parameter, and is read before the shared
    // pointer is moved into data.
    id = levelBuffet->id;
    data = std::move(levelBuffet);
    if (imgItem) imgItem->sprite = data->PreviewImage;
    _template = data->model;
    menuBuffet = menu;
    type = data->typeItem;
    // The picture keeps the tile's square and is fitted into it (preserveAspect): a picture at its
    // own size would run past the tile and the strip.
    CheckUnlockItem();
}

std::optional<bool> ItemControl::UnlockTest() const {
    switch (type) {
        case TypeItem::Cup:
            if (auto* cups = CupManager::Instant()) return cups->CheckUnlockItem(cups->IDCupBuffetUnlock(), id);
            break;
        case TypeItem::Topping:
            if (auto* toppings = TopingManager::Instant())
                return toppings->CheckUnlockItem(toppings->IDTopingBuffetUnlocks(), id);
            break;
        case TypeItem::Straw:
            if (auto* straws = StrawManager::Instant()) return straws->CheckUnlockItem(id);
            break;
    }
    return std::nullopt;
}

void ItemControl::CheckUnlockItem() {
    const auto unlocked = UnlockTest();
    // With no answer the lock state is left alone, so a fresh tile keeps its default isLock of
    // false.
    if (!unlocked) return;
    if (imgLock) imgLock->gameObject().SetActive(!*unlocked);
    isLock = !*unlocked;
}

void ItemControl::Unlock() {
    switch (type) {
        case TypeItem::Cup:
            if (auto* cups = CupManager::Instant()) cups->UnlockItem(cups->IDCupBuffetUnlock(), id, CONSTANTS::CUPBUFFET_KEYS);
            break;
        case TypeItem::Topping:
            if (auto* toppings = TopingManager::Instant())
                toppings->UnlockItem(toppings->IDTopingBuffetUnlocks(), id, CONSTANTS::TOPPINGBUFFET_KEYS);
            break;
        case TypeItem::Straw:
            if (auto* straws = StrawManager::Instant()) straws->UnlockItem(id);
            break;
    }
}

void ItemControl::ClickLock() {
    if (!isLock) {
        OnClick_Item();
        return;
    }
    auto* ads = ZOLT::AdManager::Instant();
    if (!ads) {
        ZOLT::Debug::LogError("ItemControl: no ad manager in the scene, the locked item stays locked");
        return;
    }
    engine::Ref<ItemControl> self(this);
    ads->ShowRewardVideo([self](ZOLT::RewardVideoState state) {
        // The page may be destroyed while the video runs, and an unfinished video earns nothing.
        // After Watched the unlock is recorded first, then the tile opens and is selected as by a
        // normal tap.
        if (state != ZOLT::RewardVideoState::Watched || !self) return;
        self->Unlock();
        if (self->imgLock) self->imgLock->gameObject().SetActive(false);
        self->isLock = false;
        self->OnClick_Item();
    }, true);
}

void ItemControl::OnClick_Item() {
    if (auto* gm = GameManager::Instant()) gm->showiInterSequance();
    auto* menu = menuBuffet.Get();
    if (!menu) {
        ZOLT::Debug::LogError("ItemControl: the tile has no buffet menu, nothing selected");
        return;
    }
    // Select_Item reads itemTarget, so it has to be set first.
    menu->itemTarget = this;
    menu->Select_Item();
    // An item that spins does not bring up the next control here.
    if (data && !data->isSpin()) menu->ShowButtonNext();
}

} // namespace game
