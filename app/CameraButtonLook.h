#pragma once
// The play screen's camera control shows whether the camera picture is on.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/play/CameraRenderer.h"

#include <memory>

namespace app {

/// Sits on the camera control and, every frame, gives its icon `on` while the rear-camera
/// picture shows behind the cup and `off` otherwise: before the first press, after a second one,
/// once the level is left (which turns the camera off) and always on a device without a rear
/// camera, where the press changes nothing. The state is read from the picture itself (its
/// colour's alpha, as CameraRenderer keeps it), so the icon never disagrees with the screen.
class CameraButtonLook : public engine::Component {
    ENGINE_COMPONENT(CameraButtonLook)
public:
    engine::Ref<game::CameraRenderer> camera;
    engine::Ref<engine::Image> icon;
    std::shared_ptr<engine::Sprite> on, off;

    /// True while the camera picture shows.
    bool ViewOn() const;
    void LateUpdate() override;
    unsigned FrameCalls() const override { return kLateUpdate; }
};

} // namespace app
