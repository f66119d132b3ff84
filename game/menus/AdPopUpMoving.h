#pragma once
// The "no ad right now" notice that rises towards the top of the screen and fades out.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <glm/vec2.hpp>

namespace game {

/// Sits on the notice's root; the ad facade activates it when no ad is ready. Each showing
/// starts from the notice's resting place at full opacity, moves up along its own y axis and
/// fades, and hides the notice once its text is (about) transparent: `_timeMoving` seconds with
/// the defaults. Speeds are fixed at creation from the distance to the top centre of the screen
/// (in screen pixels on a screen-space canvas, in world units otherwise).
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
};

} // namespace game
