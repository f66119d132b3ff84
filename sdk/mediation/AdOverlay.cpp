#include "sdk/mediation/AdOverlay.h"

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/TestMobileAds.h"

#include <fmt/format.h>

#include <algorithm>

namespace sdk {

namespace {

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
    if (rs_) return;
    rs_ = &rs;
    overlayId_ = rs.AddOverlay(engine::RenderSystem::kOverlayAds, [this](engine::Renderer& r) { Draw(r); });
    debuggerId_ = rs.AddOverlay(engine::RenderSystem::kOverlayDebug, [this](engine::Renderer& r) { DrawDebugger(r); });
}

engine::Rect AdOverlay::BannerRect(int w, int h, bool expanded) {
    const float height = expanded ? h * 0.45f : 50.0f * static_cast<float>(w) / 320.0f;
    return {0, 0, static_cast<float>(w), height};
}

engine::Rect AdOverlay::MRecRect(int w, int h) {
    const float s = static_cast<float>(w) / 360.0f;
    const engine::Rect banner = BannerRect(w, h, false);
    return {(w - 300 * s) * 0.5f, banner.yMax() + 12 * s, 300 * s, 250 * s};
}

engine::Rect AdOverlay::CloseRect(int w, int h) {
    const float s = static_cast<float>(w) / 360.0f;
    return {w - 52 * s, h - 52 * s, 40 * s, 40 * s};
}

namespace {

/// The largest size up to `size` at which `text` fits `box` (wrapped at its width).
int FittingSize(engine::TextRasterizer* rasterizer, const std::string& text, const engine::Rect& box, int size) {
    if (!rasterizer) return size;
    for (; size > 6; size = size * 9 / 10) {
        engine::TextRequest t;
        t.text = text;
        t.fontSize = size;
        t.wrapWidth = std::max(1, static_cast<int>(box.width));
        const glm::ivec2 m = rasterizer->Measure(t);
        if (m.x <= box.width && m.y <= box.height) break;
    }
    return size;
}

bool FullScreen(AdSurface::Kind k) {
    return k == AdSurface::Kind::Interstitial || k == AdSurface::Kind::Rewarded || k == AdSurface::Kind::AppOpen;
}

} // namespace

std::vector<AdOverlay::Caption> AdOverlay::Captions(const AdSurface& a, int w, int h, engine::TextRasterizer* text) {
    const float s = static_cast<float>(w) / 360.0f;
    std::vector<Caption> out;
    auto add = [&](std::string t, engine::Rect box, float size, glm::vec4 color, bool left = false) {
        const int fitted = FittingSize(text, t, box, static_cast<int>(size));
        out.push_back({std::move(t), box, fitted, color, left});
    };
    if (a.kind == AdSurface::Kind::Banner || a.kind == AdSurface::Kind::BannerView) {
        const engine::Rect box = BannerRect(w, h, a.expanded);
        const bool arrow = a.collapsible && a.expanded;
        // The collapse arrow keeps its corner; the text stays clear of it.
        const float right = arrow ? 44 * s : 8 * s;
        std::string t = fmt::format("Test Ad · {}{}", KindName(a.kind), a.collapsible ? " (collapsible)" : "");
        if (a.expanded) t += "\n" + a.network;
        add(t, {box.x + 8 * s, box.y + 4 * s, box.width - 8 * s - right, box.height - 8 * s}, 16 * s, {1, 1, 1, 1});
        if (arrow) add("v", {box.xMax() - 40 * s, box.yMax() - 30 * s, 30 * s, 26 * s}, 18 * s, {1, 1, 1, 1});
    } else if (a.kind == AdSurface::Kind::MRec) {
        const engine::Rect box = MRecRect(w, h);
        add("Test Ad · MREC 300×250\n" + a.network, {box.x + 8 * s, box.y, box.width - 16 * s, box.height}, 18 * s,
            {0.1f, 0.1f, 0.1f, 1});
    } else if (FullScreen(a.kind)) {
        const engine::Rect card{24 * s, h * 0.3f, w - 48 * s, h * 0.4f};
        add(fmt::format("Test Ad · {}\n{}\n{}", KindName(a.kind), a.network, a.adUnit),
            {card.x + 8 * s, card.y, card.width - 16 * s, card.height}, 22 * s, {1, 1, 1, 1});
        const engine::Rect top{16 * s, h - 56 * s, w - 90 * s, 44 * s};
        if (a.kind == AdSurface::Kind::Rewarded)
            add(a.secondsLeft <= 0 ? "Reward granted" : fmt::format("Reward in {} s", a.secondsLeft), top, 20 * s, {1, 1, 1, 1},
                true);
        if (a.closable) add("X", CloseRect(w, h), 22 * s, {0, 0, 0, 1});
    }
    return out;
}

void AdOverlay::Draw(engine::Renderer& r) {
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
            const bool full = FullScreen(a.kind);
            if (full != (pass == 1)) continue;
            if (a.kind == AdSurface::Kind::Banner || a.kind == AdSurface::Kind::BannerView) {
                const engine::Rect box = BannerRect(w, h, a.expanded);
                r.FillRect(box, a.kind == AdSurface::Kind::BannerView ? glm::vec4(0.15f, 0.45f, 0.85f, 1)
                                                                       : glm::vec4(0.3f, 0.3f, 0.35f, 1));
                r.DrawRect(box, {1, 1, 1, 1}, 2);
            } else if (a.kind == AdSurface::Kind::MRec) {
                const engine::Rect box = MRecRect(w, h);
                r.FillRect(box, {0.95f, 0.6f, 0.15f, 1});
                r.DrawRect(box, {1, 1, 1, 1}, 2);
            } else if (full) {
                r.FillRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.05f, 0.05f, 0.1f, 0.96f});
                const engine::Rect card{24 * s, h * 0.3f, w - 48 * s, h * 0.4f};
                r.FillRect(card, a.kind == AdSurface::Kind::Rewarded ? glm::vec4(0.2f, 0.65f, 0.35f, 1)
                                                                      : glm::vec4(0.55f, 0.25f, 0.7f, 1));
                if (a.closable) r.FillRect(CloseRect(w, h), {1, 1, 1, 0.9f});
            }
            for (const auto& c : Captions(a, w, h, &r.Text()))
                Label(r, c.text, c.box, c.fontSize, c.color,
                      c.left ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleCenter);
        }
}

void AdOverlay::DrawDebugger(engine::Renderer& r) {
    if (!mediation_ || !mediation_->DebuggerOpen()) return;
    const int w = r.Width(), h = r.Height();
    const float s = static_cast<float>(w) / 360.0f;
    r.FillRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.97f, 0.97f, 0.97f, 0.98f});
    Label(r, "Mediation Debugger", {12 * s, h - 48 * s, w - 24 * s, 40 * s}, static_cast<int>(22 * s), {0, 0, 0, 1},
          engine::TextAnchor::MiddleLeft);
    float y = h - 70 * s;
    for (const auto& row : mediation_->DebuggerRows()) {
        y -= 30 * s;
        Label(r, row, {12 * s, y, w - 24 * s, 28 * s}, static_cast<int>(13 * s), {0.1f, 0.1f, 0.2f, 1},
              engine::TextAnchor::MiddleLeft);
    }
}

bool AdOverlay::Press(float x, float y, int w, int h) {
    if (mediation_) {
        for (const auto& a : mediation_->Surfaces()) {
            if (a.kind == AdSurface::Kind::Interstitial || a.kind == AdSurface::Kind::Rewarded ||
                a.kind == AdSurface::Kind::AppOpen) {
                // The ad covers the screen: every press is the ad's, whatever it makes of it.
                if (a.closable && Inside(CloseRect(w, h), x, y)) mediation_->CloseAd();
                else mediation_->ClickAd(a.kind);
                return true;
            }
        }
        if (mediation_->DebuggerOpen()) {
            mediation_->CloseDebugger();
            return true;
        }
    }
    if (mobile_)
        for (const auto& v : mobile_->Surfaces())
            if (Inside(BannerRect(w, h, v.expanded), x, y)) return mobile_->ClickBanner();
    if (mediation_)
        for (const auto& a : mediation_->Surfaces()) {
            if (a.kind == AdSurface::Kind::MRec && Inside(MRecRect(w, h), x, y)) return mediation_->ClickAd(a.kind);
            if (a.kind == AdSurface::Kind::Banner && Inside(BannerRect(w, h, false), x, y)) return mediation_->ClickAd(a.kind);
        }
    return false;
}

void AdOverlay::BeginFrame(engine::Engine&) {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    const glm::vec3 p = engine::Input::MousePosition();
    // The screen's size, also on frames nothing is drawn: a press must meet the ad where it
    // would be drawn on this screen.
    if (rs_) {
        width_ = rs_->renderer().Width();
        height_ = rs_->renderer().Height();
    }
    if (Press(p.x, p.y, width_, height_)) engine::Input::CapturePointer();
}

} // namespace sdk
