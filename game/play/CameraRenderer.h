#pragma once
// The optional rear-camera picture behind the cup.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"
#include "game/play/DeviceCamera.h"

#include <memory>

namespace game {

/// On the background object. Without a rear camera it hides its own object on its first frames
/// and TriggerCam only makes the picture transparent. The alpha of `BackGround`'s colour tells
/// whether the camera view is on. The camera texture lives as long as the component.
class CameraRenderer : public engine::Component {
    ENGINE_COMPONENT(CameraRenderer)
public:
    bool _camAvaiable = false;
    std::shared_ptr<DeviceCameraTexture> _backCam;
    engine::Ref<engine::RawImage> BackGround;
    engine::Ref<engine::AspectRatioFitter> fit;

    void Start() override;
    void Update() override;
    /// Switches the camera view on or off.
    void TriggerCam();
    void TurnOffCam();
};

} // namespace game
