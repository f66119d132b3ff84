#pragma once
// Draws what the test ad network has on the screen, above the game, and lets a player (or a
// script) close and click it.
#include "engine/core/System.h"
#include "engine/render/Rect.h"
#include "sdk/mediation/AdSurface.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {
class Renderer;
class RenderSystem;
class TextRasterizer;
}

namespace sdk {

class TestMediationSdk;
class TestMobileAds;

/// Overlays for the two ad stand-ins: a full-screen ad with a close control (a rewarded ad with
/// its watch countdown first), the bottom banner (a collapsible one opens large, then collapses),
/// the mediation banner, the MREC, and the mediation debugger listing every ad unit. Drawn
/// through the render system's overlay list (ads at kOverlayAds, the debugger at kOverlayDebug).
/// Each frame, after input, a press on the close control closes the ad, a press elsewhere on an
/// ad clicks it, a press on the debugger closes it. The SDKs are not owned and must outlive it;
/// either may be null. Register it as a System of the Engine, after the input system.
class AdOverlay final : public engine::System {
public:
    AdOverlay(TestMediationSdk* mediation, TestMobileAds* mobileAds);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    /// Registers the drawing with `rs` (once).
    void Attach(engine::RenderSystem& rs);

    void BeginFrame(engine::Engine&) override;
    /// After the input backend, before the UI: a press the ads take never reaches the UI.
    int Order() const override { return -950; }

    /// Where things are drawn on a screen of w × h pixels (origin lower-left).
    static engine::Rect BannerRect(int w, int h, bool expanded);
    static engine::Rect MRecRect(int w, int h);
    static engine::Rect CloseRect(int w, int h);

    /// One text of an ad as drawn: its box on the screen and the font size it is set in.
    struct Caption {
        std::string text;
        engine::Rect box;
        int fontSize = 16;
        glm::vec4 color{1.0f};
        bool left = false;   ///< aligned left (else centred)
    };
    /// The texts `surface` shows on a screen of w × h pixels. Each is set at the largest size up
    /// to its design size that fits its box, measured with `text` (the design size when null).
    static std::vector<Caption> Captions(const AdSurface& surface, int w, int h, engine::TextRasterizer* text);

    /// Handles a press at screen point (x, y); true when it hit an ad (any press while a
    /// full-screen ad is up). BeginFrame then captures the press (Input::CapturePointer).
    bool Press(float x, float y, int w, int h);

private:
    void Draw(engine::Renderer& r);
    void DrawDebugger(engine::Renderer& r);

    TestMediationSdk* mediation_;
    TestMobileAds* mobile_;
    engine::RenderSystem* rs_ = nullptr;
    int overlayId_ = -1, debuggerId_ = -1;
    int width_ = 540, height_ = 960;
};

} // namespace sdk
