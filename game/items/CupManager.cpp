/*
 * Swaps the cup in play and keeps a hidden twin of it for the drinking animation. ChangeCup drives
 * the swap: it resets a running level, replaces the live cup, has SpawnCupAnim rebuild the twin
 * and last applies the buffet placement. Each reference is cleared right after its old object is
 * destroyed, so a failure halfway leaves none pointing at a dead cup. The unlock functions work on
 * whichever list the caller passes in.
 */
#include "game/items/CupManager.h"

#include "engine/render/SpriteRenderer.h"
#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"
#include "game/items/UnlockLedger.h"
#include "game/menus/BuffetControler.h"
#include "game/play/AnimDrink.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"

#include <stdexcept>

namespace game {

void CupManager::Start() {
    UnlockLedger::Load(_IDCupUnlock, CONSTANTS::CUP_keys, this);
    UnlockLedger::Load(_IDCupBuffetUnlock, CONSTANTS::CUPBUFFET_KEYS, this);
}

void CupManager::ChangeCup(engine::GameObject* newCup, bool newMode) {
    ZOLT::Guarded("ChangeCup failed: ", "", [&] {
        auto* gm = GameManager::Instant();
        if (gm && gm->_gameState == GameState::Playing && gm->_gameMode != GameMode::Buffet) {
            gm->BackMenu();
            gm->InitLevel(nullptr);
        }
        if (auto* old = _currentCup.Get()) engine::Destroy(old);
        _currentCup = nullptr;
        // The old live cup is already gone here, so a null template leaves the play area empty,
        // while the previous animation copy stays because SpawnCupAnim is not reached.
        if (!newCup) throw std::invalid_argument("no cup template");
        engine::Transform* spot = _cupSpot ? &_cupSpot->transform() : nullptr;
        const glm::vec3 at = spot ? spot->Position() : glm::vec3(0.0f);
        _currentCup = engine::Instantiate(newCup, at, glm::quat(1, 0, 0, 0), spot);
        auto* buffet = BuffetControler::Instant();
        engine::Transform* anchor =
            buffet && buffet->animDrink && buffet->animDrink->cupPepe ? &buffet->animDrink->cupPepe->transform() : nullptr;
        // Throws if the template lacks a drawable first child; the new live cup then stays, but
        // the buffet scale and position below are not applied.
        SpawnCupAnim(newCup, anchor);
        if (newMode) ChangeTransformCup();
        RecordCup(newCup);
    });
}

void CupManager::SpawnCupAnim(engine::GameObject* go, engine::Transform* tf) {
    if (auto* old = _cupAnim.Get()) engine::Destroy(old);
    _cupAnim = nullptr;
    if (!go) throw std::invalid_argument("no cup template for the animation copy");
    engine::GameObject* copy = engine::Instantiate(go, tf);
    // Stored before the checks that can throw, so a rejected copy is still tracked, already
    // hidden, and destroyed by the next call.
    _cupAnim = copy;
    copy->SetActive(false);
    if (copy->transform().ChildCount() == 0) throw std::runtime_error("cup template " + go->name + " has no first child");
    auto* sr = copy->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
    if (!sr) throw std::runtime_error("first child of cup template " + go->name + " has no sprite renderer");
    sr->sortingOrder = -1;
    // The held copy is drawn as one picture over what it holds: its outline goes with the glass.
    for (engine::Transform* c : copy->transform().Children())
        if (c->gameObject().name == "Front")
            if (auto* front = c->gameObject().GetComponent<engine::SpriteRenderer>()) front->sortingOrder = -1;
    RecordCup(go);
}

void CupManager::RecordCup(const engine::GameObject* cupTemplate) {
    auto* gm = GameManager::Instant();
    if (!gm) return;
    const std::string key = "count_glass_" + cupTemplate->name;
    // One cup change comes here twice, through SpawnCupAnim and from ChangeCup itself; the
    // presence test makes the second a no-op and leaves an existing value alone.
    if (!gm->Session_item.count(key)) gm->Session_item[key] = 1;
}

void CupManager::ChangeTransformCup() {
    if (auto* cup = _currentCup.Get()) {
        cup->transform().SetLocalScale(scaleCup);
        cup->transform().SetLocalPosition(positionCup);
    }
}

void CupManager::AddCupInList() {
    if (auto* buffet = BuffetControler::Instant()) buffet->AddItem(_cupAnim.Get());
}

void CupManager::DestroyCup() {
    if (auto* cup = _currentCup.Get()) engine::Destroy(cup);
    _currentCup = nullptr;
}

bool CupManager::CheckUnlockItem(const std::vector<std::string>& idTopingUnlock, int ID) const {
    // The list is recognised by its address, so pass the member itself: a copy of the buffet list
    // would be reported under the other key.
    const std::string& name = &idTopingUnlock == &_IDCupBuffetUnlock ? CONSTANTS::CUPBUFFET_KEYS : CONSTANTS::CUP_keys;
    return IdList::Contains(idTopingUnlock, ID, IdList::BadEntry::SkipEntry, name);
}

void CupManager::UnlockItem(std::vector<std::string>& idTopingUnlock, int ID, const std::string& Keys) {
    // Keys must be the key of the same list, because the ID is added both to the list and to that
    // key's stored text.
    UnlockLedger::Unlock(idTopingUnlock, ID, Keys, CheckUnlockItem(idTopingUnlock, ID), true);
}

} // namespace game
