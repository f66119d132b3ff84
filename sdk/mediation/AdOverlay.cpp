#include "sdk/mediation/AdOverlay.h"

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/TestMobileAds.h"

#include <fmt/format.h>

namespace sdk {

namespace {

// Edges count as inside, so a press exactly on a border is a hit.
bool Inside(const engine::Rect& r, float x, float y) { return x >= r.x && x <= r.xMax() && y >= r.y && y <= r.yMax(); }

void Label(engine::Renderer& r, const std::string& text, const engine::Rect& box, int size, glm::vec4 color,
           engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
    engine::TextRequest t;
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.alignment = anchor;
    t.wrapWidth = static_cast<int>(box.width);
    r.DrawText(t, box);
}

// Both banner kinds share one caption; Draw tells them apart by fill colour.
const char* KindName(AdSurface::Kind k) {
    switch (k) {
        case AdSurface::Kind::Interstitial: return "Interstitial ad";
        case AdSurface::Kind::Rewarded: return "Rewarded ad";
        case AdSurface::Kind::AppOpen: return "App-open ad";
        case AdSurface::Kind::Banner: return "Banner";
        case AdSurface::Kind::MRec: return "MREC";
        case AdSurface::Kind::BannerView: return "Banner";
        case AdSurface::Kind::Debugger: return "Debugger";
    }
    return "Ad";
}

} // namespace

AdOverlay::AdOverlay(TestMediationSdk* mediation, TestMobileAds* mobileAds) : mediation_(mediation), mobile_(mobileAds) {}

AdOverlay::~AdOverlay() {
    // Only while the render system we registered with is still the current engine's.
    if (rs_ && engine::RenderSystem::Get() == rs_) {
        rs_->RemoveOverlay(overlayId_);
        rs_->RemoveOverlay(debuggerId_);
    }
}

void AdOverlay::Attach(engine::RenderSystem& rs) {
    // A second call does nothing, even with another render system, because the stored ids belong
    // to the first one.
    if (rs_) return;
    rs_ = &rs;
    // The callbacks capture this, so the destructor has to remove them before the object goes
    // away.
    overlayId_ = rs.AddOverlay(engine::RenderSystem::kOverlayAds, [this](engine::Renderer& r) { Draw(r); });
    debuggerId_ = rs.AddOverlay(engine::RenderSystem::kOverlayDebug, [this](engine::Renderer& r) { DrawDebugger(r); });
}

// A normal banner keeps the 320×50 shape at full width: 540 pixels wide gives 50 * 540 / 320 =
// 84.375 high. An expanded one takes 45% of the height, 432 of 960.
engine::Rect AdOverlay::BannerRect(int w, int h, bool expanded) {
    const float height = expanded ? h * 0.45f : 50.0f * static_cast<float>(w) / 320.0f;
    return {0, 0, static_cast<float>(w), height};
}

// Sits 12 units above the unexpanded banner, where a unit is 1/360 of the width. On 540×960 the
// unit is 1.5 pixels, so the box is 450×375 at x 45, y 84.375 + 18 = 102.375.
engine::Rect AdOverlay::MRecRect(int w, int h) {
    const float s = static_cast<float>(w) / 360.0f;
    const engine::Rect banner = BannerRect(w, h, false);
    return {(w - 300 * s) * 0.5f, banner.yMax() + 12 * s, 300 * s, 250 * s};
}

// Top right corner, since y grows upwards. On 540×960 the box is 60×60 at (462, 882), leaving 18
// pixels to both edges.
engine::Rect AdOverlay::CloseRect(int w, int h) {
    const float s = static_cast<float>(w) / 360.0f;
    return {w - 52 * s, h - 52 * s, 40 * s, 40 * s};
}

void AdOverlay::Draw(engine::Renderer& r) {
    // BeginFrame is given no screen size, so the one drawn with is kept for its hit tests.
    width_ = r.Width();
    height_ = r.Height();
    const int w = width_, h = height_;
    const float s = static_cast<float>(w) / 360.0f;
    std::vector<AdSurface> surfaces;
    if (mediation_) surfaces = mediation_->Surfaces();
    if (mobile_)
        for (auto& v : mobile_->Surfaces()) surfaces.push_back(v);
    // Banners and the MREC first, full-screen ads on top.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& a : surfaces) {
            const bool full = a.kind == AdSurface::Kind::Interstitial || a.kind == AdSurface::Kind::Rewarded ||
                              a.kind == AdSurface::Kind::AppOpen;
            // Pass 0 takes only the banners and MRECs, pass 1 only the full-screen ads.
            if (full != (pass == 1)) continue;
            if (a.kind == AdSurface::Kind::Banner || a.kind == AdSurface::Kind::BannerView) {
                const engine::Rect box = BannerRect(w, h, a.expanded);
                r.FillRect(box, a.kind == AdSurface::Kind::BannerView ? glm::vec4(0.15f, 0.45f, 0.85f, 1)
                                                                       : glm::vec4(0.3f, 0.3f, 0.35f, 1));
                r.DrawRect(box, {1, 1, 1, 1}, 2);
                std::string text = fmt::format("Test Ad · {}{}", KindName(a.kind), a.collapsible ? " (collapsible)" : "");
                if (a.expanded) text += "\n" + a.network;
                Label(r, text, {box.x + 8, box.y, box.width - 16, box.height}, static_cast<int>(16 * s), {1, 1, 1, 1});
                if (a.collapsible && a.expanded)
                    Label(r, "v", {box.xMax() - 40 * s, box.yMax() - 30 * s, 30 * s, 26 * s}, static_cast<int>(18 * s),
                          {1, 1, 1, 1});
            } else if (a.kind == AdSurface::Kind::MRec) {
                const engine::Rect box = MRecRect(w, h);
                r.FillRect(box, {0.95f, 0.6f, 0.15f, 1});
                r.DrawRect(box, {1, 1, 1, 1}, 2);
                Label(r, "Test Ad · MREC 300×250\n" + a.network, box, static_cast<int>(18 * s), {0.1f, 0.1f, 0.1f, 1});
            } else {
                // The backdrop spans the whole screen, matching Press, which gives a full-screen
                // ad every press.
                r.FillRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.05f, 0.05f, 0.1f, 0.96f});
                const engine::Rect card{24 * s, h * 0.3f, w - 48 * s, h * 0.4f};
                r.FillRect(card, a.kind == AdSurface::Kind::Rewarded ? glm::vec4(0.2f, 0.65f, 0.35f, 1)
                                                                      : glm::vec4(0.55f, 0.25f, 0.7f, 1));
                Label(r, fmt::format("Test Ad · {}\n{}\n{}", KindName(a.kind), a.network, a.adUnit), card,
                      static_cast<int>(22 * s), {1, 1, 1, 1});
                // Ends left of the close control: at width 360 it spans x 16 to 286, and the
                // control starts at 308.
                const engine::Rect top{16 * s, h - 56 * s, w - 90 * s, 44 * s};
                if (a.kind == AdSurface::Kind::Rewarded)
                    Label(r, a.secondsLeft <= 0 ? "Reward granted" : fmt::format("Reward in {} s", a.secondsLeft), top,
                          static_cast<int>(20 * s), {1, 1, 1, 1}, engine::TextAnchor::MiddleLeft);
                // The SDK decides when closing is allowed; the control is drawn exactly where
                // Press looks for it.
                if (a.closable) {
                    const engine::Rect close = CloseRect(w, h);
                    r.FillRect(close, {1, 1, 1, 0.9f});
                    Label(r, "X", close, static_cast<int>(22 * s), {0, 0, 0, 1});
                }
            }
        }
}

// Runs as its own overlay, so it is registered and removed apart from the ads. The rows are
// fetched anew on each call and follow the live unit states.
void AdOverlay::DrawDebugger(engine::Renderer& r) {
    if (!mediation_ || !mediation_->DebuggerOpen()) return;
    const int w = r.Width(), h = r.Height();
    const float s = static_cast<float>(w) / 360.0f;
    r.FillRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.97f, 0.97f, 0.97f, 0.98f});
    Label(r, "Mediation Debugger", {12 * s, h - 48 * s, w - 24 * s, 40 * s}, static_cast<int>(22 * s), {0, 0, 0, 1},
          engine::TextAnchor::MiddleLeft);
    // Rows go downwards in steps of 30 units, and y is lowered before drawing. On 540×960 it
    // starts at 855, so the first row sits at 810.
    float y = h - 70 * s;
    for (const auto& row : mediation_->DebuggerRows()) {
        y -= 30 * s;
        Label(r, row, {12 * s, y, w - 24 * s, 28 * s}, static_cast<int>(13 * s), {0.1f, 0.1f, 0.2f, 1},
              engine::TextAnchor::MiddleLeft);
    }
}

// Tries targets from the topmost down: a full-screen ad, the debugger, the mobile banner view,
// then the mediation MREC and banner. The first hit ends the search, so one press reaches one
// target.
bool AdOverlay::Press(float x, float y, int w, int h) {
    if (mediation_) {
        for (const auto& a : mediation_->Surfaces()) {
            if (a.kind == AdSurface::Kind::Interstitial || a.kind == AdSurface::Kind::Rewarded ||
                a.kind == AdSurface::Kind::AppOpen) {
                // The ad covers the screen: every press is the ad's, whatever it makes of it.
                if (a.closable && Inside(CloseRect(w, h), x, y)) mediation_->CloseAd();
                else mediation_->ClickAd(a.kind);
                // Returned whatever CloseAd or ClickAd answered, so the game below gets nothing. A
                // press on the corner before the ad is closable counts as a click.
                return true;
            }
        }
        if (mediation_->DebuggerOpen()) {
            mediation_->CloseDebugger();
            return true;
        }
    }
    // Both banners occupy the bottom strip. Draw paints the mobile one after the mediation one, so
    // it is also asked first here.
    if (mobile_)
        for (const auto& v : mobile_->Surfaces())
            if (Inside(BannerRect(w, h, v.expanded), x, y)) return mobile_->ClickBanner();
    if (mediation_)
        for (const auto& a : mediation_->Surfaces()) {
            if (a.kind == AdSurface::Kind::MRec && Inside(MRecRect(w, h), x, y)) return mediation_->ClickAd(a.kind);
            // Tested at normal size because the mediation SDK never reports its banner as
            // expanded.
            if (a.kind == AdSurface::Kind::Banner && Inside(BannerRect(w, h, false), x, y)) return mediation_->ClickAd(a.kind);
        }
    return false;
}

void AdOverlay::BeginFrame(engine::Engine&) {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    const glm::vec3 p = engine::Input::MousePosition();
    // Until the first Draw the size is the default 540×960. The pointer is captured only when an
    // ad or the debugger took the press; other presses go on to the UI.
    if (Press(p.x, p.y, width_, height_)) engine::Input::CapturePointer();
}

} // namespace sdk
