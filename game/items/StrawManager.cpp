/*
 * Swaps the live straw and rebuilds its hidden copy for the drinking animation, which AddCupInList
 * later passes to the buffet controller. ChangeStraw does both from one template, so the two stay
 * the same model. The unlock list is loaded in Start and handled apart from the models.
 */
#include "game/items/StrawManager.h"

#include "engine/render/SpriteRenderer.h"
#include "framework/core/Debug.h"
#include "game/items/UnlockLedger.h"
#include "game/menus/BuffetControler.h"
#include "game/play/AnimDrink.h"
#include "game/play/CONSTANTS.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

void StrawManager::Start() { UnlockLedger::Load(_IDTopingUnlocks, CONSTANTS::STRAW_KEYS, this); }

void StrawManager::ChangeStraw(engine::GameObject* model) {
    if (auto* old = _currentStraw.Get()) engine::Destroy(old);
    _currentStraw = nullptr;
    // Tested after the old straw is destroyed, so a null template removes the straw; the previous
    // animation copy is left as it was.
    if (!model) {
        ZOLT::Debug::LogError("ChangeStraw: no straw template");
        return;
    }
    _currentStraw = engine::Instantiate(model, strawPos ? &strawPos->transform() : nullptr);
    auto* buffet = BuffetControler::Instant();
    // Each link is tested; without an anchor the copy is created with no parent.
    engine::Transform* anchor =
        buffet && buffet->animDrink && buffet->animDrink->straw ? &buffet->animDrink->straw->transform() : nullptr;
    SpawnCupAnim(model, anchor);
}

void StrawManager::SpawnCupAnim(engine::GameObject* go, engine::Transform* tf) {
    if (auto* old = _strawAnim.Get()) engine::Destroy(old);
    _strawAnim = nullptr;
    if (!go) return;
    engine::GameObject* copy = engine::Instantiate(go, tf);
    _strawAnim = copy;
    copy->SetActive(false);
    // A missing renderer is logged, but the copy is kept and still placed below.
    if (auto* sr = copy->GetComponent<engine::SpriteRenderer>()) sr->sortingOrder = -2;
    else ZOLT::Debug::LogError("straw template " + go->name + " has no sprite renderer");
    // 180 radians, not degrees: the copy appears mirrored and narrowed in the 2D view.
    copy->transform().SetLocalRotation(glm::angleAxis(180.0f, glm::vec3(0, 1, 0)));
    // The cosine of 180 radians is about -0.60, so with this scale the copy is about 0.7 x 0.60 =
    // 0.42 wide, while its height factor stays 0.7.
    copy->transform().SetLocalScale(glm::vec3(0.7f));
    copy->transform().SetLocalPosition({0.5f, 3.0f, 0.0f});
}

void StrawManager::AddCupInList() {
    if (auto* buffet = BuffetControler::Instant()) buffet->AddItem(_strawAnim.Get());
}

void StrawManager::DestoyStraw() {
    if (auto* s = _currentStraw.Get()) engine::Destroy(s);
    _currentStraw = nullptr;
}

bool StrawManager::CheckUnlockItem(int ID) const {
    return IdList::Contains(_IDTopingUnlocks, ID, IdList::BadEntry::FailTest, CONSTANTS::STRAW_KEYS);
}

void StrawManager::UnlockItem(int ID) {
    UnlockLedger::Unlock(_IDTopingUnlocks, ID, CONSTANTS::STRAW_KEYS, CheckUnlockItem(ID), false);
}

} // namespace game
