#include "engine/liquid/MetaballRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

uint32_t Pack(const glm::vec4& c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // R, G, B, A in byte order.
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

} // namespace

void MetaballRasterizer::Rasterize(PixelBuffer& out, const MetaballParticle* particles, int count,
                                   glm::vec2 viewMin, glm::vec2 viewSize) {
    if (out.Empty()) return;
    std::memset(out.rgba.data(), 0, out.rgba.size());
    if (!particles || count <= 0 || !(viewSize.x > 0.0f) || !(viewSize.y > 0.0f)) return;
    const int W = out.width, H = out.height;
    const int step = std::clamp(gridStep, 1, 16);
    const int gw = (W + step - 1) / step + 1, gh = (H + step - 1) / step + 1;
    if (gw != gw_ || gh != gh_) {
        gw_ = gw;
        gh_ = gh;
        field_.assign(size_t(gw) * gh, 0.0f);
        fill_.assign(size_t(gw) * gh, glm::vec4(0.0f));
        stroke_.assign(size_t(gw) * gh, glm::vec4(0.0f));
    } else {
        std::fill(field_.begin(), field_.end(), 0.0f);
        std::fill(fill_.begin(), fill_.end(), glm::vec4(0.0f));
        std::fill(stroke_.begin(), stroke_.end(), glm::vec4(0.0f));
    }

    // World -> grid node coordinates. Node (i, j) sits at pixel (i*step, j*step), rows from the
    // top of the picture.
    const float pxPerWorldX = W / viewSize.x, pxPerWorldY = H / viewSize.y;
    const float R = std::max(influenceRadius, 1e-4f);
    const float invR2 = 1.0f / (R * R);
    const float nodeX = step / pxPerWorldX, nodeY = step / pxPerWorldY;  // world size of a cell
    for (int p = 0; p < count; ++p) {
        const MetaballParticle& mp = particles[p];
        if (!std::isfinite(mp.position.x) || !std::isfinite(mp.position.y)) continue;
        const float gx = (mp.position.x - viewMin.x) / nodeX;
        const float gy = (viewMin.y + viewSize.y - mp.position.y) / nodeY;
        const float rx = R / nodeX, ry = R / nodeY;
        if (gx + rx < 0 || gy + ry < 0 || gx - rx > gw - 1 || gy - ry > gh - 1) continue;
        const int i0 = std::max(0, int(std::ceil(gx - rx))), i1 = std::min(gw - 1, int(std::floor(gx + rx)));
        const int j0 = std::max(0, int(std::ceil(gy - ry))), j1 = std::min(gh - 1, int(std::floor(gy + ry)));
        for (int j = j0; j <= j1; ++j) {
            const float dy = (j - gy) * nodeY;
            const float dy2 = dy * dy;
            const size_t row = size_t(j) * gw;
            for (int i = i0; i <= i1; ++i) {
                const float dx = (i - gx) * nodeX;
                float s = 1.0f - (dx * dx + dy2) * invR2;
                if (s <= 0.0f) continue;
                const float w = s * s;
                field_[row + i] += w;
                fill_[row + i] += w * mp.fill;
                stroke_[row + i] += w * mp.stroke;
            }
        }
    }

    const float T = threshold, lowT = threshold - std::max(strokeBand, 0.0f);
    uint32_t* px = reinterpret_cast<uint32_t*>(out.rgba.data());
    for (int cj = 0; cj + 1 < gh; ++cj) {
        const int y0 = cj * step;
        if (y0 >= H) break;
        const int y1 = std::min(H, y0 + step);
        for (int ci = 0; ci + 1 < gw; ++ci) {
            const int x0 = ci * step;
            if (x0 >= W) break;
            const size_t n00 = size_t(cj) * gw + ci, n10 = n00 + 1, n01 = n00 + gw, n11 = n01 + 1;
            const float f00 = field_[n00], f10 = field_[n10], f01 = field_[n01], f11 = field_[n11];
            const float fmax = std::max(std::max(f00, f10), std::max(f01, f11));
            if (fmax < lowT || fmax <= 0.0f) continue;
            const float fmin = std::min(std::min(f00, f10), std::min(f01, f11));
            const float wsum = f00 + f10 + f01 + f11;
            const glm::vec4 fillC = (fill_[n00] + fill_[n10] + fill_[n01] + fill_[n11]) / wsum;
            const uint32_t fillP = Pack(fillC);
            const int x1 = std::min(W, x0 + step);
            if (fmin >= T) {
                for (int y = y0; y < y1; ++y) std::fill(px + size_t(y) * W + x0, px + size_t(y) * W + x1, fillP);
                continue;
            }
            const glm::vec4 strokeC = (stroke_[n00] + stroke_[n10] + stroke_[n01] + stroke_[n11]) / wsum;
            const uint32_t strokeP = Pack(strokeC);
            const float inv = 1.0f / step;
            for (int y = y0; y < y1; ++y) {
                const float v = (y - y0) * inv;
                const float left = f00 + (f01 - f00) * v, right = f10 + (f11 - f10) * v;
                const float dfx = (right - left) * inv;
                float f = left;
                uint32_t* row = px + size_t(y) * W;
                for (int x = x0; x < x1; ++x, f += dfx) {
                    if (f >= T) row[x] = fillP;
                    else if (f >= lowT) row[x] = strokeP;
                }
            }
        }
    }
}

} // namespace engine
