#pragma once
// The no-ad notice: when shown it rises from its resting place towards the top of the screen and
// fades out.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <glm/vec2.hpp>

namespace game {

/// Put it on the notice the ad facade activates when a full-screen ad asked for with the no-ad
/// notice is not ready (the mediator's `_popUpNoAd`). Its resting place is the local origin: each
/// showing starts there with full alpha, moves up along its own y axis and fades its background
/// and its label so that both are gone after `_timeMoving` seconds, then hides itself.
///
/// The speeds are measured once, at creation, from the distance to the top centre of the screen:
/// under a screen-space canvas (where world positions are screen pixels) that is the screen point
/// itself, elsewhere the main camera's world point there. A `_timeMoving` that is not positive is
/// refused with an error line and 3 seconds are used.
class AdPopUpMoving : public engine::Component {
    ENGINE_COMPONENT(AdPopUpMoving)
public:
    float _timeMoving = 3;
    engine::Ref<engine::Image> _imageBG;
    engine::Ref<engine::Text> _textNoAd;
    float _speedFade = 0;
    float _speedMove = 0;
    glm::vec2 _top{0.0f};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    glm::vec2 TopOfScreen() const;
};

} // namespace game
