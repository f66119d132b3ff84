/*
 * Creates the topping buttons and drops toppings into the play area, both from the shared object
 * pool. A topping ID is an index into the catalogue, and buttons, unlock lists and session records
 * all use it. Normal play drops by ID through SpawToping, from a tap or from the automatic
 * routine. The buffet instead starts a dispenser with SpawnSpinAnim, whose animation event leads
 * to SpawnTopingNew and a hidden copy for the drinking scene. Dropped objects are remembered so
 * that DisableAllTopingBtn can switch them off.
 */
#include "game/items/TopingManager.h"

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "framework/core/Debug.h"
#include "framework/core/ObjectPooling.h"
#include "game/items/TopingItemBtn.h"
#include "game/items/UnlockLedger.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/AnimDrink.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"
#include "game/play/GameRandom.h"
#include "game/play/UIManager.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

namespace {
// Takes whole degrees and converts them, since glm expects radians: 90 becomes about 1.57.
glm::quat ZRotation(int degrees) { return glm::angleAxis(glm::radians(static_cast<float>(degrees)), glm::vec3(0, 0, 1)); }
} // namespace

void TopingManager::Start() {
    UnlockLedger::Load(_IDTopingUnlocks, CONSTANTS::TOPING_keys, this);
    UnlockLedger::Load(_IDTopingBuffetUnlocks, CONSTANTS::TOPPINGBUFFET_KEYS, this);
}

void TopingManager::AddButton(int id) {
    auto* pool = ZOLT::ObjectPooling::Instant();
    if (!pool || !_topingBtnTemplate) {
        ZOLT::Debug::LogError("TopingManager: no object pool or button template, no topping buttons");
        return;
    }
    auto* btn = pool->GetObjectType<TopingItemBtn>(_topingBtnTemplate.Get());
    // Binding comes before activation at the end, so the button appears with its picture and lock
    // state already set.
    btn->Init(id);
    btn->gameObject().name = "Topping " + std::to_string(id);   // scripts press buttons by name
    btn->transform().SetParent(_UITopingManager ? &_UITopingManager->transform() : nullptr);
    btn->transform().SetLocalScale(glm::vec3(1.0f));
    btn->gameObject().SetActive(true);
}

// With a list, makes buttons for those IDs and starts dropping them automatically; a null pointer
// means the whole catalogue, with no automatic drops. An empty list is not the same as null: it
// gives no buttons.
void TopingManager::InitTopingBtn(const std::vector<int>* topingIDs) {
    if (topingIDs) {
        for (int id : *topingIDs) {
            if (!InCatalogue(id)) {
                ZOLT::Debug::LogError("topping " + std::to_string(id) + " is not in the catalogue of " +
                                      std::to_string(_allTopings.size()) + ", no button");
                continue;
            }
            AddButton(id);
        }
        // The full list is passed on, including IDs rejected above; SpawToping ignores those by
        // itself.
        _autoSpawnToping = StartCoroutine(AutoSpawnToping(*topingIDs));
        return;
    }
    for (size_t i = 0; i < _allTopings.size(); ++i) {
        // ID = the first index of that template in the catalogue.
        size_t first = i;
        // For a catalogue A, B, A the buttons get IDs 0, 1, 0. Repeated templates thus share one
        // unlock state and one session key.
        for (size_t k = 0; k < i; ++k)
            if (_allTopings[k] == _allTopings[i]) {
                first = k;
                break;
            }
        AddButton(static_cast<int>(first));
    }
}

// Takes the list by value because the routine outlives the call that started it, and the caller's
// vector may be gone by the next wait.
engine::Routine TopingManager::AutoSpawnToping(std::vector<int> topingIDs) {
    for (int id : topingIDs) {
        const int n = GameRandom::Range(3, 10);
        for (int i = 0; i < n; ++i) {
            SpawToping(id);
            co_await engine::WaitForSeconds(0.2);
        }
        // Added to the 0.2 seconds after the last drop, so the pause between two toppings is 0.7
        // seconds.
        co_await engine::WaitForSeconds(0.5);
    }
}

void TopingManager::DisableAllTopingBtn() {
    // Stopped first, so that no further topping drops after the ones below are switched off.
    if (_autoSpawnToping.Running()) StopCoroutine(_autoSpawnToping);
    _autoSpawnToping = {};
    // Walks a copy of the child list, so the loop does not depend on the live list while objects
    // are being switched off.
    if (_UITopingManager)
        for (auto* child : std::vector<engine::Transform*>(_UITopingManager->transform().Children()))
            child->gameObject().SetActive(false);
    for (auto& t : _spawnedToping)
        if (t) t->SetActive(false);
}

void TopingManager::SpawToping(int IDToping) {
    // Guards the direct indexing below; an ID outside the catalogue is ignored without a log line.
    if (!InCatalogue(IDToping)) return;
    auto* gm = GameManager::Instant();
    if (gm) {
        // The first topping starts play from the Stop state; other states are left as they are.
        if (gm->_gameState == GameState::Stop) gm->_gameState = GameState::Playing;
        gm->ShowFinishButton();
    }
    auto* pool = ZOLT::ObjectPooling::Instant();
    if (!pool || !_allTopings[IDToping]) {
        ZOLT::Debug::LogError("SpawToping: no object pool or no template for topping " + std::to_string(IDToping));
        return;
    }
    const glm::vec3 here = transform().Position();
    engine::GameObject* t = pool->GetObject(_allTopings[IDToping].Get(), glm::vec2(here.x, here.y));
    // Scale and rotation are set on each drop, because a pooled object may still carry values from
    // its last use.
    t->transform().SetLocalScale(glm::vec3(0.6f));
    t->transform().SetRotation(ZRotation(GameRandom::Range(-90, 90)));
    t->SetActive(true);
    _spawnedToping.emplace_back(t);
    if (gm) {
        gm->savedToping.emplace_back(t);
        const std::string key = "count_topping_" + std::to_string(IDToping);
        // Records that the topping was used, not how often: the value stays 1 after further drops.
        if (!gm->Session_item.count(key)) gm->Session_item[key] = 1;
    }
}

// Buffet counterpart of SpawToping: it takes a template instead of an ID, uses full scale, and
// makes no session entry. After the drop it has SpawmTopping prepare the copy for the drinking
// animation.
void TopingManager::SpawnTopingNew(engine::GameObject* toppingModel) {
    if (auto* gm = GameManager::Instant(); gm && gm->_gameState == GameState::Stop) gm->_gameState = GameState::Playing;
    auto* pool = ZOLT::ObjectPooling::Instant();
    if (!pool || !toppingModel) {
        ZOLT::Debug::LogError("SpawnTopingNew: no object pool or no topping template");
        return;
    }
    const glm::vec3 here = transform().Position();
    engine::GameObject* t = pool->GetObject(toppingModel, glm::vec2(here.x, here.y));
    t->transform().SetLocalScale(glm::vec3(1.0f));
    t->transform().SetRotation(ZRotation(GameRandom::Range(-90, 90)));
    t->SetActive(true);
    _spawnedToping.emplace_back(t);
    auto* buffet = BuffetControler::Instant();
    engine::Transform* anchor =
        buffet && buffet->animDrink && buffet->animDrink->topping ? &buffet->animDrink->topping->transform() : nullptr;
    SpawmTopping(toppingModel, anchor, &t->transform());
}

void TopingManager::SpawmTopping(engine::GameObject* go, engine::Transform* tf, engine::Transform* pos) {
    engine::GameObject* copy = engine::Instantiate(go, tf);
    // A kinematic body is not moved by gravity or collisions, so physics leaves the animation copy
    // where it is put.
    if (auto* body = copy->GetComponent<engine::Rigidbody2D>()) body->bodyType = engine::RigidbodyType2D::Kinematic;
    StartCoroutine(SetPos(go, pos ? &pos->gameObject() : nullptr));
    // Switched off before it joins the buffet's item list.
    copy->SetActive(false);
    if (auto* sr = copy->GetComponent<engine::SpriteRenderer>()) sr->sortingOrder = -1;
    if (auto* buffet = BuffetControler::Instant()) buffet->AddItem(copy);
}

engine::Routine TopingManager::SetPos(engine::Ref<engine::GameObject> go, engine::Ref<engine::GameObject> pos) {
    co_await engine::WaitForSeconds(0.3);
    // Tested again after the wait, since either object may have been destroyed meanwhile.
    if (!go || !pos) co_return;
    const glm::vec3 p = pos->transform().Position();
    go->transform().SetPosition({p.x, -2.0f, p.z});
}

namespace {
// Looked up at each use, so the animation callbacks do not hold a pointer to a menu that may be
// gone. Returns null without a buffet controller.
MenuBuffet* BuffetMenu() {
    auto* buffet = BuffetControler::Instant();
    return buffet ? buffet->MenuBuffet() : nullptr;
}
} // namespace

void TopingManager::SpawnSpinAnim(engine::GameObject* anim, engine::GameObject* toppingModel) {
    if (!anim) {
        ZOLT::Debug::LogError("SpawnSpinAnim: no dispenser template");
        return;
    }
    auto* ui = UIManager::Instant();
    engine::Transform* table = ui && ui->objectTable ? &ui->objectTable->transform() : nullptr;
    engine::GameObject* instance = engine::Instantiate(anim, table);
    StartCoroutine(waitTime(instance));
    // Set after the routine is started, which is fine because waitTime first waits for the end of
    // the frame and the event that reads this comes later. There is one slot: another call before
    // the event fires replaces the topping.
    model = toppingModel;
}

// Registers the dispenser's callbacks and then plays its animation once. The order matters:
// listeners added after SetAnimation could miss the start.
engine::Routine TopingManager::waitTime(engine::Ref<engine::GameObject> toping) {
    co_await engine::WaitForEndOfFrame();
    // The dispenser may have been destroyed during the wait.
    if (!toping) co_return;
    auto* rig = toping->GetComponent<engine::SkeletonAnimation>();
    if (!rig) {
        ZOLT::Debug::LogError("dispenser " + toping->name + " has no skeletal animation");
        co_return;
    }
    auto& state = rig->AnimationState();
    // The callbacks run after this routine has ended, so they hold Refs and test them instead of
    // relying on raw pointers.
    engine::Ref<TopingManager> self(this);
    // While the dispenser plays, the buffet menu takes no next press and no other item.
    state.OnStart([](engine::TrackEntry&) {
        if (auto* menu = BuffetMenu()) {
            menu->isCanClick = false;
            menu->isCanSelect = false;
        }
    });
    // Ends the dispenser's life and gives the menu back: both flags set to false at the start
    // become true again, and the next button is shown.
    state.OnComplete([toping](engine::TrackEntry&) {
        if (toping) engine::Destroy(toping.Get());
        if (auto* menu = BuffetMenu()) {
            menu->isCanClick = true;
            menu->isCanSelect = true;
            menu->ShowButtonNext();
        }
    });
    state.OnEvent([self](engine::TrackEntry& entry, const engine::SkeletonEvent& e) {
        if (self) self->HandleEvent(&entry, e);
    });
    // Track 0, not looped, so the completion callback marks the end of the dispenser.
    state.SetAnimation(0, "animation", false);
}

void TopingManager::HandleEvent(engine::TrackEntry* /*trackEntry*/, const engine::SkeletonEvent& e) {
    // The topping drops at the moment the animation raises "event", not when the dispenser
    // appears; other event names are ignored.
    if (e.Name() == "event") SpawnTopingNew(model.Get());
}

std::shared_ptr<engine::Sprite> TopingManager::GetImageToping(int IDToping) const {
    // An unknown ID or an empty slot gives null without a log line, whereas a template lacking a
    // renderer is logged. Init accepts the null.
    if (!InCatalogue(IDToping) || !_allTopings[IDToping]) return nullptr;
    auto* sr = _allTopings[IDToping]->GetComponent<engine::SpriteRenderer>();
    if (!sr) {
        ZOLT::Debug::LogError("spriteRenderer empty!");
        return nullptr;
    }
    return sr->sprite;
}

bool TopingManager::CheckUnlockItem(const std::vector<std::string>& list, int ID) const {
    // Chosen by the list's address, so the manager's own list must be passed; any other vector
    // gets the normal topping key.
    const std::string& name = &list == &_IDTopingBuffetUnlocks ? CONSTANTS::TOPPINGBUFFET_KEYS : CONSTANTS::TOPING_keys;
    return IdList::Contains(list, ID, IdList::BadEntry::FailTest, name);
}

void TopingManager::UnlockItem(std::vector<std::string>& list, int ID, const std::string& Keys) {
    // The membership test is made before Unlock runs and its result is passed in, so it reflects
    // the list as it was before the change.
    UnlockLedger::Unlock(list, ID, Keys, CheckUnlockItem(list, ID), true);
}

} // namespace game
