/*
 * Binds a step's item action; the bound function shares ownership of the item, and a null item
 * changes nothing.
 */
#include "game/content/BuffetSO.h"

namespace game {

void BuffetSO::Action(std::shared_ptr<LevelBuffet> item) {
    if (!item) return;
    switch (idList) {
        case 0: onAction = [item] { item->ChangeCup(); }; break;
        case 1: onAction = [item] { item->SpawnTopping(); }; break;
        case 2: onAction = [item] { item->ChangeStraw(); }; break;
        default: break;
    }
}

} // namespace game
