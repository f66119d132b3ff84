/*
 * Forwards camera calls to one replaceable backend, answering with an empty list or null while
 * none is installed.
 */
#include "game/play/DeviceCamera.h"

namespace game {

std::shared_ptr<DeviceCamera::Backend>& DeviceCamera::Current() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::shared_ptr<Backend> backend;
    return backend;
}

void DeviceCamera::SetBackend(std::shared_ptr<Backend> backend) { Current() = std::move(backend); }

std::vector<DeviceCameraInfo> DeviceCamera::Devices() {
    return Current() ? Current()->Devices() : std::vector<DeviceCameraInfo>{};
}

std::shared_ptr<DeviceCameraTexture> DeviceCamera::Open(const std::string& name, int width, int height) {
    return Current() ? Current()->Open(name, width, height) : nullptr;
}

} // namespace game
