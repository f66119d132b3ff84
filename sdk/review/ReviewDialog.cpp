/*
 * Shows a review panel over the game and turns a tap on it into a callback. The constructor hooks
 * the object into the current engine, which then drives it for input and for drawing. Both paths
 * ask the same predicate first, so the dialog keeps no open or closed state of its own, and both
 * take the panel from one function.
 */
#include "sdk/review/ReviewDialog.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TextRasterizer.h"

namespace sdk::review {

ReviewDialog::ReviewDialog(std::function<bool()> visible, std::function<void()> onTap)
    : visible_(std::move(visible)), onTap_(std::move(onTap)) {
    engine_ = engine::Engine::Get();
    if (!engine_) return;
    engine_->AddSystem(this);
    if (auto* rs = engine_->GetSystem<engine::RenderSystem>())
        overlay_ = rs->AddOverlay(engine::RenderSystem::kOverlayAds + 10, [this](engine::Renderer& r) { Draw(r); });
}

ReviewDialog::~ReviewDialog() {
    // The stored pointer is compared with the current engine before it is used, because that
    // engine may already be gone.
    if (!engine_ || engine::Engine::Get() != engine_) return;
    if (overlay_)
        if (auto* rs = engine_->GetSystem<engine::RenderSystem>()) rs->RemoveOverlay(overlay_);
    engine_->RemoveSystem(this);
}

// Centres a panel of 80% by 25% of the screen: 1000 by 2000 pixels gives 800 by 500 at x 100, y
// 750.
engine::Rect ReviewDialog::PanelRect(float w, float h) {
    const float pw = w * 0.8f, ph = h * 0.25f;
    return {(w - pw) * 0.5f, (h - ph) * 0.5f, pw, ph};
}

void ReviewDialog::BeginFrame(engine::Engine&) {
    if (!visible_ || !visible_()) return;
    if (!engine::Input::GetMouseButtonUp(0)) return;
    const glm::vec3 p = engine::Input::MousePosition();
    if (PanelRect(static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height()))
            .Contains({p.x, p.y}) &&
        onTap_)
        onTap_();
}

void ReviewDialog::Draw(engine::Renderer& r) const {
    if (!visible_ || !visible_()) return;
    const float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
    r.FillRect({0, 0, w, h}, {0, 0, 0, 0.5f});
    const engine::Rect panel = PanelRect(w, h);
    r.FillRect(panel, {0.97f, 0.97f, 0.97f, 1});
    r.DrawRect(panel, {0.6f, 0.6f, 0.6f, 1}, 2);
    engine::TextRequest title;
    title.text = "Rate this game";
    title.fontSize = static_cast<int>(h / 32);
    title.color = {0.1f, 0.1f, 0.1f, 1};
    title.alignment = engine::TextAnchor::MiddleCenter;
    // Offsets count up from the panel's lower edge. On a panel 600 high the hint takes 0 to 120,
    // the stars 120 to 360 and the title 360 to 570, so the rows do not overlap.
    r.DrawText(title, {panel.x, panel.y + panel.height * 0.6f, panel.width, panel.height * 0.35f});
    engine::TextRequest stars = title;
    stars.text = "<color=#F5B50A>\u2605 \u2605 \u2605 \u2605 \u2605</color>";
    stars.fontSize = static_cast<int>(h / 20);
    r.DrawText(stars, {panel.x, panel.y + panel.height * 0.2f, panel.width, panel.height * 0.4f});
    engine::TextRequest hint = title;
    hint.text = "Tap to close";
    hint.fontSize = static_cast<int>(h / 48);
    hint.color = {0.4f, 0.4f, 0.4f, 1};
    r.DrawText(hint, {panel.x, panel.y, panel.width, panel.height * 0.2f});
}

} // namespace sdk::review
