#pragma once
// The in-game stand-in of the platform's review dialog: a panel over the game with five stars,
// closed by a tap on it (or by its service's time limit).
#include "engine/core/System.h"
#include "engine/render/Rect.h"

#include <functional>

namespace engine {
class Renderer;
}

namespace sdk::review {

/// An engine system, registered with the engine that was current when it was made, and an
/// overlay of that engine's render system (when it has one). Main thread only. `visible` says
/// whether to draw and take taps; `onTap` runs when the panel is tapped. Destroying the dialog
/// unregisters it, as long as that engine is still the current one.
class ReviewDialog : public engine::System {
public:
    ReviewDialog(std::function<bool()> visible, std::function<void()> onTap);
    ~ReviewDialog() override;
    ReviewDialog(const ReviewDialog&) = delete;
    ReviewDialog& operator=(const ReviewDialog&) = delete;

    void BeginFrame(engine::Engine& engine) override;
    /// The panel's rectangle on a screen of the given size (pixels, origin lower-left).
    static engine::Rect PanelRect(float screenWidth, float screenHeight);

private:
    void Draw(engine::Renderer& r) const;

    std::function<bool()> visible_;
    std::function<void()> onTap_;
    engine::Engine* engine_ = nullptr;
    int overlay_ = 0;
};

} // namespace sdk::review
