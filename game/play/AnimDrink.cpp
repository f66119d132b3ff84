#include "game/play/AnimDrink.h"

#include "engine/skeletal/SkeletonAnimation.h"
#include "framework/core/Debug.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/GameManager.h"
#include "game/play/GameRandom.h"

namespace game {

void AnimDrink::SetOff_Item() {
    if (item) item->SetActive(false);
}

void AnimDrink::ActionShowAnim() {
    if (auto* cups = CupManager::Instant()) cups->AddCupInList();
    if (auto* straws = StrawManager::Instant()) straws->AddCupInList();
    if (item) item->SetActive(true);
    SetAnimation();
}

std::string AnimDrink::feeling() const {
    if (anim.empty()) return {};
    return anim[static_cast<size_t>(GameRandom::Range(0, static_cast<int>(anim.size())))];
}

void AnimDrink::SetAnimation() {
    if (!skeleton) {
        ZOLT::Debug::LogError("AnimDrink: no skeletal animation, the character cannot drink");
        return;
    }
    auto& state = skeleton->AnimationState();
    engine::Ref<AnimDrink> self(this);
    // The drinking animation's end, and only its end, shows Replay: the idle animation that
    // follows loops, and each of its loops completes too.
    if (auto* entry = state.SetAnimation(0, animStart, false))
        entry->OnComplete([self](engine::TrackEntry&) {
            if (!self || !self->skeleton) return;
            if (auto* buffet = BuffetControler::Instant()) {
                if (auto* menu = buffet->MenuBuffet()) menu->ShowButtonReplay();
                buffet->ClearItem();
            }
            // Last: the new animation replaces this entry and the listener with it.
            self->skeleton->AnimationState().SetAnimation(0, self->feeling(), true);
        });
    if (listening_) return;
    listening_ = true;
    state.OnEvent([self](engine::TrackEntry&, const engine::SkeletonEvent& e) {
        if (!self || e.Name() != "event") return;
        if (auto* gm = GameManager::Instant()) gm->ClearModel();
        if (auto* cups = CupManager::Instant()) cups->DestroyCup();
        if (auto* straws = StrawManager::Instant()) straws->DestoyStraw();
        self->StartCoroutine(self->ShowItemAtEndOfFrame());
    });
}

engine::Routine AnimDrink::ShowItemAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    if (auto* buffet = BuffetControler::Instant()) buffet->ShowItem();
}

} // namespace game
