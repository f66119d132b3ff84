/*
 * Picks the camera to view through and converts points between world, viewport and screen space.
 * On the way to the screen a point is moved into the camera's own axes, then scaled by
 * orthographicSize; the way back undoes these steps, with screen points first turned into viewport
 * ones. Pixel sizes are read from Screen on each call, so nothing here has to be refreshed after a
 * resize.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

namespace engine {

Camera* Camera::Get() {
    Engine* e = Engine::Get();
    if (!e) return nullptr;
    auto cams = e->scene().FindObjectsOfType<Camera>();
    for (auto* c : cams)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

int Camera::pixelWidth() const { return Screen::Width(); }
int Camera::pixelHeight() const { return Screen::Height(); }
float Camera::aspect() const {
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

glm::vec2 Camera::WorldToScreen(const glm::vec3& world, float w, float h) const {
    const Transform& t = transform();
    const glm::vec3 v = glm::inverse(t.Rotation()) * (world - t.Position());
    // The divisions below need a nonzero size, so 0 becomes a tiny one. With size 5 on an 800 ×
    // 600 screen halfW is about 6.67, and a point 5 units above the view's centre lands at (400,
    // 600).
    const float size = orthographicSize != 0.0f ? orthographicSize : 1e-6f;
    const float halfW = size * (h > 0 ? w / h : 1.0f);
    return {(v.x / halfW + 1.0f) * 0.5f * w, (v.y / size + 1.0f) * 0.5f * h};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    const glm::vec2 s = WorldToScreen(world, w, h);
    const Transform& t = transform();
    // Depth is measured from the camera along its own z axis, the form ViewportToWorldPoint takes
    // back in vp.z.
    const float z = (glm::inverse(t.Rotation()) * (world - t.Position())).z;
    return {s, z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    return ViewportToWorldPoint({w > 0 ? screen.x / w : 0.0f, h > 0 ? screen.y / h : 0.0f, screen.z});
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    return {w > 0 ? screen.x / w : 0.0f, h > 0 ? screen.y / h : 0.0f, screen.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
    const Transform& t = transform();
    const glm::vec3 local{(vp.x * 2.0f - 1.0f) * orthographicSize * aspect(), (vp.y * 2.0f - 1.0f) * orthographicSize, vp.z};
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 s = WorldToScreenPoint(world);
    return ScreenToViewportPoint(s);
}

Rect Camera::WorldRect() const {
    const glm::vec3 p = transform().Position();
    const float hw = orthographicSize * aspect(), hh = orthographicSize;
    return {p.x - hw, p.y - hh, hw * 2.0f, hh * 2.0f};
}

} // namespace engine
