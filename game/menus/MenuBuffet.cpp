/*
 * Walks the player through the buffet steps, with idStep as the shared position in the flow.
 * GameStart resets the state and asks for the first page; a tile tap comes back through
 * Select_Item, which applies the item, and the next control leads to AddListener_BtnNext, which
 * moves on one step. There a step with an asset gets a new page of tiles, while an empty one
 * starts pouring or drinking. A page is cleared at once but filled later by PageRoutine, so idStep
 * must be set before UpdatePage.
 */
#include "game/menus/MenuBuffet.h"

#include "engine/core/Scene.h"
#include "framework/core/Debug.h"
#include "framework/localisation/LanguageChild.h"
#include "framework/localisation/LanguageManager.h"
#include "game/items/CupManager.h"
#include "game/menus/BuffetControler.h"
#include "game/play/GameManager.h"
#include "game/play/UIManager.h"

#include <fmt/format.h>

namespace game {

namespace {
constexpr int kPouringStep = 1;
constexpr int kDrinkingStep = 4;
}

ItemMove* MenuBuffet::MoverOf(engine::Component* c) { return c ? c->GetComponent<ItemMove>() : nullptr; }

BuffetSO* MenuBuffet::CurrentStep() const {
    // Both an index outside DataPick and an empty entry give null; a caller that must tell them
    // apart checks the range itself, as AddListener_BtnNext does.
    if (idStep < 0 || idStep >= static_cast<int>(DataPick.size())) return nullptr;
    return DataPick[static_cast<size_t>(idStep)].get();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void MenuBuffet::Start() {
    engine::Ref<MenuBuffet> self(this);
    if (btnNext)
        btnNext->onClick.AddListener([self] {
            if (self) self->AddListener_BtnNext();
        });
    if (replay)
        replay->onClick.AddListener([self] {
            if (self) self->Onclick_Replay();
        });
}

void MenuBuffet::OnEnable() { GameStart(); }

void MenuBuffet::OnDisable() {
    HideButton();
    HideScroview();
    SetActice_Title(false);
}

// Returns one of the two static strings by reference, which lets Update tell them apart by
// address. In step 3 the result is DRINK, since 3 + 1 equals kDrinkingStep.
const std::string& MenuBuffet::NextLabel() const {
    // The control that starts the drinking step reads "DRINK"; every other step reads "NEXT".
    return idStep + 1 == kDrinkingStep ? DRINK : NEXT;
}

// Polls every frame but writes only when the key or text differs, so an unchanged label is not set
// again.
void MenuBuffet::Update() {
    if (!btnNext || !btnNext->gameObject().ActiveInHierarchy()) return;
    if (btnNext->transform().ChildCount() == 0) return;
    auto* label = btnNext->transform().GetChild(0)->gameObject().GetComponentInChildren<engine::Text>();
    if (!label) return;
    // A translated label follows the step by its key; a plain one shows the English text.
    if (auto* translated = label->gameObject().GetComponent<ZOLT::LanguageChild>()) {
        const std::string key = &NextLabel() == &DRINK ? "drink" : "next";
        if (translated->_key != key) translated->SetKey(key);
        if (!ZOLT::LanguageManager::_instant.Get() && label->GetText() != NextLabel()) label->SetText(NextLabel());
    } else if (label->GetText() != NextLabel()) {
        label->SetText(NextLabel());
    }
}

// ---------------------------------------------------------------------------------------------
// Steps

void MenuBuffet::GameStart() {
    isCanSelect = true;
    isCanClick = true;
    // HideButton returns early while this flag is false, so it is raised here to make sure the
    // call at the end really hides the control.
    isShowButton = true;
    if (auto* gm = GameManager::Instant()) gm->isShow = false;
    idStep = 0;
    ShowUI();
    SetActice_Title(true);
    if (replay) replay->gameObject().SetActive(false);
    if (auto* cups = CupManager::Instant()) cups->DestroyCup();
    UpdatePage();
    HideButton();
}

void MenuBuffet::UpdatePage() {
    ClearItem();
    SetActice_Title(true);
    ShowUI();
    StartCoroutine(PageRoutine());
}

void MenuBuffet::ClearItem() {
    if (conten) {
        auto& parent = conten->transform();
        // Runs from the last child down, so the remaining indices stay valid even if a child
        // leaves the parent at once.
        for (int i = parent.ChildCount() - 1; i >= 0; --i) engine::Destroy(&parent.GetChild(i)->gameObject());
    }
    _itemList.clear();
}

engine::Routine MenuBuffet::PageRoutine() {
    // The step is looked up after this wait, so the page follows idStep as it stands then, not as
    // it was at the call.
    co_await engine::WaitForEndOfFrame();
    BuffetSO* step = CurrentStep();
    if (!step) {
        ZOLT::Debug::LogError(fmt::format("MenuBuffet: step {0} has no item page", idStep));
        co_return;
    }
    if (txtTile) {
        // The step's name is its translation key.
        if (auto* translated = txtTile->gameObject().GetComponent<ZOLT::LanguageChild>()) translated->SetKey(step->nameStep);
        // Without a language manager the name shows as it is written.
        if (!ZOLT::LanguageManager::_instant.Get()) txtTile->SetText(step->nameStep);
    }
    if (!TemplatesItem || !conten) {
        ZOLT::Debug::LogError("MenuBuffet: no tile template or no tile parent, the page stays empty");
        co_return;
    }
    for (size_t id = 0; id < step->listItem.size(); ++id) {
        // Leaves a slot alone when it already holds a live tile, as when two page requests fall in
        // one frame.
        if (id < _itemList.size() && _itemList[id]) continue;
        const auto& item = step->listItem[id];
        if (!item) {
            ZOLT::Debug::LogError(fmt::format("MenuBuffet: step {0} item {1} is empty, no tile", idStep, id));
            continue;
        }
        ItemControl* tile = engine::Instantiate(TemplatesItem.Get(), &conten->transform());
        tile->gameObject().SetActive(true);
        if (tile->transform().ChildCount() > 1)
            tile->transform().GetChild(1)->SetLocalScale(glm::vec3(step->sizeScaleItem));
        _itemList.emplace_back(tile);
        // The id is the position in the step's list and must be set before Init, which copies it.
        // Unlocks are looked up by this id, so reordering the list changes which item an unlock
        // belongs to.
        item->id = static_cast<int>(id);
        tile->Init(item, this, static_cast<int>(id));
    }
}

std::shared_ptr<LevelBuffet> MenuBuffet::dataBuffet(int id) const {
    BuffetSO* step = CurrentStep();
    if (!step || id < 0 || id >= static_cast<int>(step->listItem.size())) {
        ZOLT::Debug::LogError(fmt::format("MenuBuffet: step {0} has no item {1}", idStep, id));
        return nullptr;
    }
    return step->listItem[static_cast<size_t>(id)];
}

void MenuBuffet::ItemSelect(ItemControl* item) { itemTarget = item; }

void MenuBuffet::Select_Item() {
    BuffetSO* step = CurrentStep();
    if (!step || !isCanSelect) return;
    if (!itemTarget || !itemTarget->data) {
        ZOLT::Debug::LogError("MenuBuffet: no chosen item to apply");
        return;
    }
    // The step's own action runs first and the optional hook after it, so the hook can rely on the
    // action having been called.
    step->Action(itemTarget->data);
    if (step->onAction) step->onAction();
}

// ---------------------------------------------------------------------------------------------
// Controls

void MenuBuffet::ShowButtonNext() {
    // Picking another item while the control is up returns here and does not restart its slide.
    if (isShowButton) return;
    isShowButton = true;
    if (!btnNext) return;
    btnNext->gameObject().SetActive(true);
    if (auto* mover = MoverOf(btnNext.Get())) mover->ShowItem();
}

void MenuBuffet::HideButton() {
    if (!isShowButton) return;
    isShowButton = false;
    if (!btnNext) return;
    // HideItem also clears the mover's isShow; without that the next ShowItem could return at once
    // and skip the slide.
    if (auto* mover = MoverOf(btnNext.Get())) mover->HideItem(nullptr);
    btnNext->gameObject().SetActive(false);
}

void MenuBuffet::ShowButtonReplay() {
    if (replay) replay->gameObject().SetActive(true);
    if (btnHome) btnHome->SetActive(true);
    if (auto* mover = MoverOf(replay.Get())) mover->ShowItem();
}

void MenuBuffet::ShowUI() {
    if (ScrollViewUI) ScrollViewUI->SetActive(true);
}

void MenuBuffet::HideScroview() {
    if (ScrollViewUI) ScrollViewUI->SetActive(false);
}

void MenuBuffet::SetActice_Title(bool show) {
    if (!titleItem) return;
    titleItem->gameObject().SetActive(show);
    if (show) titleItem->ShowItem();
    else titleItem->HideItem(nullptr);
}

void MenuBuffet::Home_SetActice(bool home) {
    if (btnHome) btnHome->SetActive(home);
}

void MenuBuffet::AddListener_BtnNext() {
    if (!isCanClick) return;
    // The pouring and drinking steps need their empty entries in DataPick: this check counts
    // entries, so with only four of them step 4 would not be reached.
    if (idStep + 1 >= static_cast<int>(DataPick.size())) {
        ZOLT::Debug::LogError(fmt::format("MenuBuffet: step {0} is the last one, next ignored", idStep));
        return;
    }
    ++idStep;
    auto* gm = GameManager::Instant();
    if (gm) gm->showiInterSequance();
    HideButton();
    if (auto* ui = UIManager::Instant()) ui->DisableValvle();
    auto* buffet = BuffetControler::Instant();
    if (CurrentStep()) {
        if (buffet && buffet->isDone) buffet->ZoomInCam(nullptr);
        UpdatePage();
        return;
    }
    if (idStep == kDrinkingStep) {
        HideButton();
        HideScroview();
        SetActice_Title(false);
        if (btnHome) btnHome->SetActive(false);
        if (gm && gm->_actionControler) gm->_actionControler->ActionShowAnim();
        else ZOLT::Debug::LogError("MenuBuffet: no drinking character in the scene");
        return;
    }
    if (idStep == kPouringStep) {
        if (!buffet) {
            ZOLT::Debug::LogError("MenuBuffet: no buffet controller in the scene, nothing to pour");
            return;
        }
        // The cup's tile from step 0 still exists here, because this branch skips UpdatePage,
        // which would have cleared the page.
        if (!itemTarget || !itemTarget->data) {
            ZOLT::Debug::LogError("MenuBuffet: no cup chosen, nothing to pour");
            return;
        }
        buffet->Action_ShowWaterTap(itemTarget->data);
    }
}

void MenuBuffet::Onclick_Replay() {
    auto* gm = GameManager::Instant();
    if (gm) {
        gm->showiInterSequance();
        gm->Replay();
        gm->SetGameMode(2);
    }
    if (auto* buffet = BuffetControler::Instant()) buffet->SetZoomInCam();
    // Restarts through the same reset as enabling the menu, after the game and the camera have
    // been put back.
    GameStart();
}

} // namespace game
