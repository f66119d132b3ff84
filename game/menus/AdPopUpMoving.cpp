/*
 * Raises and fades a notice at two constant speeds that Awake derives from `_timeMoving`. OnEnable
 * puts position and opacity back to their start, then Update advances both each frame and
 * deactivates the object at the end, which leaves it ready for the next activation.
 */
#include "game/menus/AdPopUpMoving.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/Debug.h"

namespace game {

void AdPopUpMoving::Awake() {
    _imageBG = gameObject().GetComponentInChildren<engine::Image>(true);
    _textNoAd = gameObject().GetComponentInChildren<engine::Text>(true);
    // Written as a negation so that NaN is caught along with zero and negative times; both speeds
    // below divide by this value.
    if (!(_timeMoving > 0)) {
        ZOLT::Debug::LogError("AdPopUpMoving: a moving time of " + std::to_string(_timeMoving) +
                              " s cannot be run, using 3 s");
        _timeMoving = 3;
    }
    const glm::vec3 screenTop(static_cast<float>(engine::Screen::Width() / 2), static_cast<float>(engine::Screen::Height()), 0);
    // Under a screen-space canvas world positions are screen pixels already; elsewhere the main
    // camera maps the screen point into the world.
    auto* canvas = gameObject().GetComponentInParent<engine::Canvas>(true);
    if (canvas && canvas->IsScreenSpace()) _top = glm::vec2(screenTop);
    else if (auto* camera = engine::Camera::Get()) _top = glm::vec2(camera->ScreenToWorldPoint(screenTop));
    else _top = glm::vec2(screenTop);
    _speedFade = 1.0f / _timeMoving;
    // With 600 units to the top and 3 s, this gives 200 units per second, beside a fade of one
    // third per second.
    _speedMove = glm::length(_top - glm::vec2(transform().Position())) / _timeMoving;
}

void AdPopUpMoving::OnEnable() {
    transform().SetLocalPosition({0, 0, 0});
    // The last showing ended with alpha near zero; without this reset the next Update would hide
    // the notice at once.
    if (auto* image = _imageBG.Get()) image->color.a = 1;
    if (auto* text = _textNoAd.Get()) text->color.a = 1;
}

void AdPopUpMoving::Update() {
    const float dt = engine::Time::DeltaTime();
    transform().SetPosition(transform().Position() + transform().Rotation() * glm::vec3(0, _speedMove * dt, 0));
    const float fade = _speedFade * dt;
    auto* image = _imageBG.Get();
    auto* text = _textNoAd.Get();
    if (image) image->color.a -= fade;
    if (text) text->color.a -= fade;
    // The text decides when the notice is gone; without a text the background does.
    const float alpha = text ? text->color.a : image ? image->color.a : 0.0f;
    // Stops one step early, when another fade would bring alpha to zero or below. With 4 s and
    // frames of 0.5 s, `fade` is 0.125, and after seven frames alpha is 0.125, so the notice hides
    // then. With neither text nor image, alpha counts as 0 and the first Update hides it.
    if (alpha <= fade) gameObject().SetActive(false);
}

} // namespace game
