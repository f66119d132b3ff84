/*
 * Passes a buffet tile's model on to the cup, topping or straw manager, looked up at the moment of
 * the call, and does nothing when that manager does not exist.
 */
#include "game/play/LevelBuffet.h"

#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingManager.h"

namespace game {

void LevelBuffet::ChangeCup() const {
    if (auto* cups = CupManager::Instant()) cups->ChangeCup(model.Get(), true);
}

void LevelBuffet::SpawnTopping() const {
    auto* toppings = TopingManager::Instant();
    if (!toppings) return;
    if (isSpin()) toppings->SpawnSpinAnim(spin.Get(), model.Get());
    else toppings->SpawnTopingNew(model.Get());
}

void LevelBuffet::ChangeStraw() const {
    if (auto* straws = StrawManager::Instant()) straws->ChangeStraw(model.Get());
}

} // namespace game
