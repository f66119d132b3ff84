/*
 * Switches buffet mode between its menu view and its pouring view by animating the orthographic
 * size of two cameras. Action_ShowWaterTap hides the menu parts and starts ZoomOutCam, which sets
 * `isDone` when it ends; StateDefault starts ZoomInCam only while that flag is set, and its end
 * shows the menu and clears the flag. A separate list holds objects that are shown or destroyed
 * together.
 */
#include "game/menus/BuffetControler.h"

#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/menus/MenuBuffet.h"
#include "game/play/LevelBuffet.h"
#include "game/play/UIManager.h"

namespace game {

void BuffetControler::SetSizes(float size) {
    if (defaultCamera) defaultCamera->orthographicSize = size;
    if (effectCamera) effectCamera->orthographicSize = size;
}

void BuffetControler::SetDafaulCam() { SetSizes(sizeIn); }

void BuffetControler::SetZoomInCam() { SetSizes(sizeOut); }

// Runs to `sizeOut`, while ZoomOutCam receives `sizeIn` from Action_ShowWaterTap, so go by the
// fields and not by the method names.
void BuffetControler::ZoomInCam(std::function<void()> onAction) {
    if (!defaultCamera) return;
    engine::Ref<BuffetControler> self(this);
    engine::Tween::Float(defaultCamera->orthographicSize, sizeOut, 1.0f, [self](float v) {
        if (self) self->SetSizes(v);
    })
        .SetTarget(this)
        .OnComplete([self, onAction] {
            if (!self) return;
            if (self->menuBuffet) self->menuBuffet->ShowUI();
            if (onAction) onAction();
            self->isDone = false;
        });
}

void BuffetControler::ZoomOutCam(float target, std::shared_ptr<LevelBuffet> data) {
    if (!defaultCamera) return;
    engine::Ref<BuffetControler> self(this);
    // Only the default camera follows this tween; the effect camera takes over the final size in
    // one step on completion.
    engine::Tween::Float(defaultCamera->orthographicSize, target, 0.3f, [self](float v) {
        if (self && self->defaultCamera) self->defaultCamera->orthographicSize = v;
    })
        .SetTarget(this)
        .OnComplete([self, data] {
            if (!self) return;
            // Null data skips the valves, but the flag is still set, so StateDefault can lead back
            // to the menu.
            if (data)
                if (auto* ui = UIManager::Instant()) ui->InitValve(data->Colors);
            self->isDone = true;
            if (self->effectCamera && self->defaultCamera)
                self->effectCamera->orthographicSize = self->defaultCamera->orthographicSize;
        });
}

void BuffetControler::Action_ShowWaterTap(std::shared_ptr<LevelBuffet> data) {
    if (menuBuffet) {
        menuBuffet->HideScroview();
        menuBuffet->SetActice_Title(false);
    }
    ZoomOutCam(sizeIn, std::move(data));
}

void BuffetControler::StateDefault(std::function<void()> /*onAction*/) {
    if (isDone) ZoomInCam(nullptr);
}

void BuffetControler::AddItem(engine::GameObject* obj) { listItem.emplace_back(obj); }

void BuffetControler::ShowItem() {
    for (auto& item : listItem)
        if (item) item->SetActive(true);
}

// Objects already destroyed elsewhere test false through their Ref and are skipped. Clearing the
// list afterwards also drops those dead entries.
void BuffetControler::ClearItem() {
    for (auto& item : listItem)
        if (item) engine::Destroy(item.Get());
    listItem.clear();
}

} // namespace game
