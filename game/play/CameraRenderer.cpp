/*
 * Opens a rear camera at start, then refits its picture every frame while one is available.
 * _camAvaiable is set only once _backCam holds a camera, which lets Update use the pointer
 * unchecked. TriggerCam and TurnOffCam change transparency and playback together and leave the
 * texture binding alone.
 */
#include "game/play/CameraRenderer.h"

#include "engine/render/Screen.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

void CameraRenderer::Start() {
    const auto devices = DeviceCamera::Devices();
    if (devices.empty()) {
        _camAvaiable = false;
        return;
    }
    for (const auto& d : devices) {
        if (d.isFrontFacing) continue;
        // The loop goes on after a success: with two rear cameras that both open, the second is
        // kept.
        if (auto tex = DeviceCamera::Open(d.name, engine::Screen::Width(), engine::Screen::Height())) _backCam = tex;
    }
    if (!_backCam) {
        _camAvaiable = false;
        return;
    }
    _backCam->Play();
    if (BackGround) BackGround->texture = _backCam->texture();
    _camAvaiable = true;
}

void CameraRenderer::Update() {
    if (!_camAvaiable) {
        gameObject().SetActive(false);
        return;
    }
    // Guards the division while the height is zero; 1280 by 720 gives about 1.78.
    if (fit && _backCam->height() > 0)
        fit->SetAspectRatio(static_cast<float>(_backCam->width()) / static_cast<float>(_backCam->height()));
    if (BackGround) {
        auto& t = BackGround->transform();
        t.SetLocalScale({-1.0f, -1.0f, 1.0f});
        t.SetLocalRotation(glm::angleAxis(glm::radians(static_cast<float>(_backCam->videoRotationAngle())),
                                          glm::vec3(0, 0, 1)));
    }
}

void CameraRenderer::TriggerCam() {
    if (!gameObject().ActiveSelf()) gameObject().SetActive(true);
    if (!BackGround) return;
    if (!_backCam) {
        BackGround->color = glm::vec4(0.0f);
        return;
    }
    // Only an alpha of exactly 1 counts as on, so 0.5 would switch the view on.
    if (BackGround->color.a != 1.0f) {
        if (!_backCam->isPlaying()) _backCam->Play();
        BackGround->color = glm::vec4(1.0f);
    } else {
        BackGround->color = glm::vec4(0.0f);
        if (_backCam->isPlaying()) _backCam->Stop();
    }
}

void CameraRenderer::TurnOffCam() {
    if (BackGround) BackGround->color = glm::vec4(0.0f);
    if (_backCam && _backCam->isPlaying()) _backCam->Stop();
}

} // namespace game
