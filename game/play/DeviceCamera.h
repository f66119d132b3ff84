#pragma once
// The device's cameras as the game sees them: a list with a facing, and a live picture of one.
// Desktop and headless builds have no camera backend, so the list is empty there; a phone
// backend (or a test) installs one.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace game {

struct DeviceCameraInfo {
    std::string name;
    bool isFrontFacing = false;
};

/// A live picture of one camera. Stopped when made.
class DeviceCameraTexture {
public:
    virtual ~DeviceCameraTexture() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Degrees the picture must be turned to appear upright.
    virtual int videoRotationAngle() const = 0;
    /// The latest picture (may be null before the first one arrives).
    virtual std::shared_ptr<engine::Texture> texture() const = 0;
};

/// The platform's cameras. Main thread only.
class DeviceCamera {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual std::vector<DeviceCameraInfo> Devices() = 0;
        /// A picture of `name` at about `width` × `height`; null when it cannot be opened.
        virtual std::shared_ptr<DeviceCameraTexture> Open(const std::string& name, int width, int height) = 0;
    };
    /// Installs the backend (null removes it: no cameras).
    static void SetBackend(std::shared_ptr<Backend> backend);
    static std::vector<DeviceCameraInfo> Devices();
    static std::shared_ptr<DeviceCameraTexture> Open(const std::string& name, int width, int height);

private:
    static std::shared_ptr<Backend>& Current();
};

} // namespace game
