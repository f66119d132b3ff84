/*
 * Picks the camera icon's sprite in LateUpdate from the camera picture's present state, and
 * assigns it only when it is set and differs from the current one.
 */
#include "app/CameraButtonLook.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RawImage.h"

namespace app {

bool CameraButtonLook::ViewOn() const {
    const game::CameraRenderer* c = camera.Get();
    return c && c->_camAvaiable && c->gameObject().ActiveInHierarchy() && c->BackGround &&
           c->BackGround->color.a == 1.0f;
}

void CameraButtonLook::LateUpdate() {
    if (!icon) return;
    const auto& wanted = ViewOn() ? on : off;
    if (wanted && icon->sprite != wanted) icon->sprite = wanted;
}

} // namespace app
