/*
 * Works out how many screen pixels one canvas unit covers and writes a root canvas's rectangle and
 * Transform to match the screen. Fit takes its scale from ScaleFactor, and both read the screen
 * size from the UISystem, or use the default size without one. Fit leaves nested and world-space
 * canvases as they are.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace engine {

float Canvas::ScaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 && std::isfinite(constantScaleFactor) ? constantScaleFactor : 1.0f;
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes, before
    // the division and logarithm below.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1.0f;
    UISystem* ui = UISystem::Get();
    glm::vec2 screen = ui ? ui->ScreenSize()
                          : glm::vec2(static_cast<float>(Screen::kDefaultWidth), static_cast<float>(Screen::kDefaultHeight));
    if (!(screen.x > 0) || !(screen.y > 0)) return 1.0f;
    float m = std::isfinite(matchWidthOrHeight) ? std::fmin(1.0f, std::fmax(0.0f, matchWidthOrHeight)) : 0.0f;
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    // Blending logarithms gives a geometric mean: a 2160 x 1920 screen against 1080 x 1920 has lw
    // = 1 and lh = 0, so a match of 0.5 yields 2^0.5, about 1.41, not 1.5.
    return std::exp2(lw + (lh - lw) * m);
}

bool Canvas::IsRootCanvas() const {
    if (!HasOwner()) return true;
    for (Transform* p = gameObject().transform().Parent(); p; p = p->Parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    if (!HasOwner()) return root;
    for (Transform* p = gameObject().transform().Parent(); p; p = p->Parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::Fit() const {
    if (!HasOwner() || !IsScreenSpace() || !IsRootCanvas()) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    // Set before the work, so a FitIfNeeded reached from the calls below returns at once; the
    // early exits above leave it false for a later try.
    fitted_ = true;
    UISystem* ui = UISystem::Get();
    glm::vec2 screen = ui ? ui->ScreenSize()
                          : glm::vec2(static_cast<float>(Screen::kDefaultWidth), static_cast<float>(Screen::kDefaultHeight));
    float s = ScaleFactor();
    rt->anchorMin_ = rt->anchorMax_ = glm::vec2(0.0f);
    rt->pivot_ = glm::vec2(0.5f);
    rt->sizeDelta_ = screen / s;
    // World units below a screen-space canvas are screen pixels.
    Transform& t = gameObject().transform();
    glm::vec3 want{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    if (t.Position() != want) t.SetPosition(want);
    if (t.Rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (t.LocalScale() != glm::vec3(s)) t.SetLocalScale(glm::vec3(s));
    // Read back after the setters, because a parent can make the local position differ from the
    // world position asked for.
    glm::vec3 lp = t.LocalPosition();
    rt->anchoredPosition_ = rt->written_ = glm::vec2(lp.x, lp.y);
    rt->hasWritten_ = true;
}

void Canvas::Awake() { Fit(); }

} // namespace engine
