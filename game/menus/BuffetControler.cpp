#include "game/menus/BuffetControler.h"

#include "engine/render/Camera.h"

namespace game {

void BuffetControler::SetSizes(float size) {
    if (defaultCamera) defaultCamera->orthographicSize = size;
    if (effectCamera) effectCamera->orthographicSize = size;
}

void BuffetControler::SetDafaulCam() { SetSizes(sizeIn); }

void BuffetControler::SetZoomInCam() { SetSizes(sizeOut); }

void BuffetControler::AddItem(engine::GameObject* obj) { listItem.emplace_back(obj); }

void BuffetControler::ShowItem() {
    for (auto& item : listItem)
        if (item) item->SetActive(true);
}

void BuffetControler::ClearItem() {
    for (auto& item : listItem)
        if (item) engine::Destroy(item.Get());
    listItem.clear();
}

} // namespace game
