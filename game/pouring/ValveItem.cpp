#include "game/pouring/ValveItem.h"

#include "engine/ui/Image.h"
#include "game/play/GameManager.h"

namespace game {

void ValveItem::Init(const glm::vec4& c) {
    _waterColor = c;
    if (_colorShow) _colorShow->color = c;
}

void ValveItem::Start() {
    if (_colorShow) _colorShow->color = _waterColor;
}

void ValveItem::Press() {
    pressed_ = true;
    if (auto* gm = GameManager::Instant()) gm->SpawnWater(this);
}

void ValveItem::Release() {
    pressed_ = false;
    if (auto* gm = GameManager::Instant()) gm->StopWater();
}

void ValveItem::OnDisable() {
    if (pressed_) Release();
}

void ValveItem::OnPointerDown(engine::PointerEventData&) { Press(); }

// The event system sends the release to the object that took the press, wherever the pointer is.
void ValveItem::OnPointerUp(engine::PointerEventData&) { Release(); }

} // namespace game
