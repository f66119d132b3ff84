#include "game/menus/AdPopUpMoving.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/Debug.h"

#include <glm/geometric.hpp>

namespace game {

glm::vec2 AdPopUpMoving::TopOfScreen() const {
    const glm::vec3 screen(static_cast<float>(engine::Screen::Width() / 2), static_cast<float>(engine::Screen::Height()), 0.0f);
    auto* canvas = GetComponentInParent<engine::Canvas>(true);
    if (canvas && canvas->IsScreenSpace()) return glm::vec2(screen);
    if (auto* camera = engine::Camera::main()) return glm::vec2(camera->ScreenToWorldPoint(screen));
    return glm::vec2(screen);
}

void AdPopUpMoving::Awake() {
    _imageBG = GetComponentInChildren<engine::Image>(true);
    _textNoAd = GetComponentInChildren<engine::Text>(true);
    if (!(_timeMoving > 0)) {
        ZOLT::Debug::LogError("AdPopUpMoving: _timeMoving must be a positive number of seconds, not " +
                                  std::to_string(_timeMoving) + "; using 3",
                              &gameObject());
        _timeMoving = 3;
    }
    _top = TopOfScreen();
    _speedFade = 1.0f / _timeMoving;
    _speedMove = glm::distance(glm::vec2(transform().Position()), _top) / _timeMoving;
}

void AdPopUpMoving::OnEnable() {
    transform().SetLocalPosition({0, 0, 0});
    if (auto* image = _imageBG.Get()) image->color.a = 1.0f;
    if (auto* text = _textNoAd.Get()) text->color.a = 1.0f;
}

void AdPopUpMoving::Update() {
    const float dt = engine::Time::DeltaTime();
    transform().SetPosition(transform().Position() + transform().Up() * (_speedMove * dt));
    const float fade = _speedFade * dt;
    if (auto* image = _imageBG.Get()) image->color.a -= fade;
    auto* text = _textNoAd.Get();
    if (text) text->color.a -= fade;
    // Without a label the background's alpha decides.
    const float left = text ? text->color.a : (_imageBG ? _imageBG->color.a : 0.0f);
    if (left <= fade) gameObject().SetActive(false);
}

} // namespace game
