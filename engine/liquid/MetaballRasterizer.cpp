#include "engine/liquid/MetaballRasterizer.h"

#include "engine/render/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Gives one pixel with red in the lowest byte, so a little-endian store puts R, G, B, A in memory
// order. A channel of 0.5 scales to 127.5 and becomes 128 on either path.
uint32_t Pack(const glm::vec4& c) {
#if defined(__SSE2__)
    // Clamp, scale, round and narrow the four channels at once.
    __m128 v = _mm_set_ps(c.a, c.b, c.g, c.r);
    // The operand order matters: max returns its second operand when the first is NaN, so a NaN
    // channel becomes 0.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    __m128i i = _mm_cvtps_epi32(_mm_mul_ps(v, _mm_set1_ps(255.0f)));
    // Two narrowing steps, 32 to 16 to 8 bits, leave the four channels in the low four bytes,
    // which is all the return reads.
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(i));
#else
    auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // R, G, B, A in byte order.
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
#endif
}

} // namespace

void MetaballRasterizer::BlendColours(float nodeX, float nodeY, int i0, int i1, int j0, int j1) {
    // A box pass along the rows, then one along the columns, of the weighted fill colours and of
    // their weights over the nodes the particles reached (each row and column from the first to
    // the last node reached in it): each node averages the colours within
    // colourBlend of it. Sums, not means: the colours are divided by the blended weights
    // afterwards. The outline, a band one blob wide at the edge, keeps its blobs' own mix.
    const int gw = gw_;
    if (weight_.size() != field_.size()) weight_.assign(field_.size(), 0.0f);
    for (int j = j0; j <= j1; ++j) std::copy_n(field_.begin() + size_t(j) * gw + i0, i1 - i0 + 1, weight_.begin() + size_t(j) * gw + i0);
    const size_t longest = size_t(std::max(i1 - i0, j1 - j0) + 2);
    if (lineField_.size() < longest) {
        lineField_.resize(longest);
        lineFill_.resize(longest);
    }
    // Prefix sums of one line (n nodes `stride` apart from `first`), then each node takes the sum
    // of its window of +-r.
    auto pass = [&](size_t first, size_t stride, int n, int r) {
        lineField_[0] = 0.0f;
        lineFill_[0] = glm::vec4(0.0f);
        for (int k = 0; k < n; ++k) {
            const size_t at = first + size_t(k) * stride;
            lineField_[k + 1] = lineField_[k] + weight_[at];
            lineFill_[k + 1] = lineFill_[k] + fill_[at];
        }
        for (int k = 0; k < n; ++k) {
            const int lo = std::max(0, k - r), hi = std::min(n, k + r + 1);
            const size_t at = first + size_t(k) * stride;
            weight_[at] = lineField_[hi] - lineField_[lo];
            fill_[at] = lineFill_[hi] - lineFill_[lo];
        }
    };
    const int rx = std::max(1, int(std::lround(colourBlend / nodeX)));
    const int ry = std::max(1, int(std::lround(colourBlend / nodeY)));
    for (int j = j0; j <= j1; ++j)
        if (rowHi_[j] >= rowLo_[j]) pass(size_t(j) * gw + rowLo_[j], 1, rowHi_[j] - rowLo_[j] + 1, rx);
    for (int i = i0; i <= i1; ++i)
        if (colHi_[i] >= colLo_[i]) pass(size_t(colLo_[i]) * gw + i, size_t(gw), colHi_[i] - colLo_[i] + 1, ry);
}

void MetaballRasterizer::Reserve(int width, int height) { Reserve(width, height, SIZE_MAX); }

bool MetaballRasterizer::Reserve(int width, int height, size_t mostBytes) {
    if (width <= 0 || height <= 0) return true;
    const int step = std::clamp(gridStep, 1, 16);
    const int gw = (width + step - 1) / step + 1, gh = (height + step - 1) / step + 1;
    if (gw == gw_ && gh == gh_) return true;
    const size_t n = size_t(gw) * gh;
    if (gw != growW_ || gh != growH_) {
        // A grid of another size goes; the new one is made from zero, piece by piece.
        gw_ = gh_ = 0;
        growW_ = gw;
        growH_ = gh;
        field_.clear();
        fill_.clear();
        stroke_.clear();
    }
    size_t budget = mostBytes;
    auto grow = [&](auto& v) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        if (v.size() >= n || budget < sizeof(T)) return v.size() >= n;
        const size_t add = std::min(n - v.size(), budget / sizeof(T));
        v.reserve(n);
        v.resize(v.size() + add, T(0.0f));
        budget -= add * sizeof(T);
        return v.size() >= n;
    };
    const bool whole = grow(field_) && grow(fill_) && grow(stroke_);
    if (!whole) return false;
    gw_ = gw;
    gh_ = gh;
    growW_ = growH_ = 0;
    used_ = {};
    weight_.clear();
    return true;
}

void MetaballRasterizer::Rasterize(PixelBuffer& out, const MetaballParticle* particles, int count,
                                   glm::vec2 viewMin, glm::vec2 viewSize, MetaballBounds* bounds) {
    if (out.Empty()) return;
    const int W = out.width, H = out.height;
    // What the buffer may hold from before: the whole of it unless the caller knows better.
    MetaballBounds old{0, 0, W, H};
    if (bounds) {
        old.x0 = std::clamp(bounds->x0, 0, W);
        old.x1 = std::clamp(bounds->x1, old.x0, W);
        old.y0 = std::clamp(bounds->y0, 0, H);
        old.y1 = std::clamp(bounds->y1, old.y0, H);
        *bounds = {};
    }
    auto clearOld = [&](int y0, int y1) {  // rows y0..y1 of what the buffer held
        y0 = std::max(y0, old.y0);
        y1 = std::min(y1, old.y1);
        if (old.x0 >= old.x1) return;
        for (int y = y0; y < y1; ++y)
            std::memset(out.rgba.data() + (size_t(y) * W + old.x0) * 4, 0, size_t(old.x1 - old.x0) * 4);
    };
    if (!particles || count <= 0 || !(viewSize.x > 0.0f) || !(viewSize.y > 0.0f)) {
        clearOld(0, H);
        return;
    }
    const int step = std::clamp(gridStep, 1, 16);
    const int gw = (W + step - 1) / step + 1, gh = (H + step - 1) / step + 1;
    if (gw != gw_ || gh != gh_) Reserve(W, H);

    // World -> grid node coordinates. Node (i, j) sits at pixel (i*step, j*step), rows from the
    // top of the picture.
    const float pxPerWorldX = W / viewSize.x, pxPerWorldY = H / viewSize.y;
    const float R = std::max(influenceRadius, 1e-4f);
    const float invR2 = 1.0f / (R * R);
    const float nodeX = step / pxPerWorldX, nodeY = step / pxPerWorldY;  // world size of a cell
    // Each particle's place on the grid and the nodes it reaches, and the nodes all of them reach.
    const float stretchPerSpeed = std::max(motionStretch, 0.0f) / R, longest = std::max(maxStretch, 1.0f);
    const bool blend = colourBlend > 0.0f;
    if (blend) {
        rowLo_.assign(size_t(gh), gw);
        rowHi_.assign(size_t(gh), -1);
        colLo_.assign(size_t(gw), gh);
        colHi_.assign(size_t(gw), -1);
    }
    reach_.clear();
    Nodes drawn;
    for (int p = 0; p < count; ++p) {
        const MetaballParticle& mp = particles[p];
        if (!std::isfinite(mp.position.x) || !std::isfinite(mp.position.y)) continue;
        const float gx = (mp.position.x - viewMin.x) / nodeX;
        const float gy = (viewMin.y + viewSize.y - mp.position.y) / nodeY;
        // The blob is an ellipse R * stretch long along the velocity and R wide across it:
        // weight (1 - q)^2 with q = a dx^2 + b dx dy + c dy^2 (grid rows run downwards).
        float a = invR2, b = 0.0f, c = invR2, ex = R, ey = R;
        const float vx = mp.velocity.x, vy = -mp.velocity.y;
        const float speed = std::isfinite(vx) && std::isfinite(vy) ? std::sqrt(vx * vx + vy * vy) : 0.0f;
        const float stretch = std::min(longest, 1.0f + speed * stretchPerSpeed);
        const bool round = !(stretch > 1.001f);
        if (!round) {
            const float ux = vx / speed, uy = vy / speed, is2 = 1.0f / (stretch * stretch);
            a = (ux * ux * is2 + uy * uy) * invR2;
            b = 2.0f * ux * uy * (is2 - 1.0f) * invR2;
            c = (uy * uy * is2 + ux * ux) * invR2;
            ex = R * std::sqrt(stretch * stretch * ux * ux + uy * uy);
            ey = R * std::sqrt(stretch * stretch * uy * uy + ux * ux);
        }
        const float rx = ex / nodeX, ry = ey / nodeY;
        if (gx + rx < 0 || gy + ry < 0 || gx - rx > gw - 1 || gy - ry > gh - 1) continue;
        const int i0 = std::max(0, int(std::ceil(gx - rx))), i1 = std::min(gw - 1, int(std::floor(gx + rx)));
        const int j0 = std::max(0, int(std::ceil(gy - ry))), j1 = std::min(gh - 1, int(std::floor(gy + ry)));
        if (i0 > i1 || j0 > j1) continue;
        reach_.push_back({gx, gy, a, b, c, round, i0, i1, j0, j1, p});
        drawn.Add(i0, i1, j0, j1);
        if (blend) {
            // The reach of each row and column, so the blend runs over the drink and the stream
            // only, not over the empty box around them.
            for (int j = j0; j <= j1; ++j) {
                rowLo_[j] = std::min(rowLo_[j], i0);
                rowHi_[j] = std::max(rowHi_[j], i1);
            }
            for (int i = i0; i <= i1; ++i) {
                colLo_[i] = std::min(colLo_[i], j0);
                colHi_[i] = std::max(colHi_[i], j1);
            }
        }
    }

    // The grid is drawn in bands of node rows, each by one thread: a band clears the nodes the
    // last picture left in its rows, then adds every particle's share to them — in the same
    // order of particles for any split, so the sums are the same.
    const Nodes last = used_;
    Nodes grid = drawn;
    grid.Add(last.i0, last.i1, last.j0, last.j1);
    const int threads = std::max(1, this->threads);
    auto bandsOf = [&](int rows, int rowsPerBand) { return rows <= 0 ? 0 : (rows + rowsPerBand - 1) / rowsPerBand; };
    if (!grid.Empty()) {
        const int rowsPerBand = 8;
        const int bands = bandsOf(grid.j1 - grid.j0 + 1, rowsPerBand);
        WorkerPool::Shared().Run(
            bands,
            [&](int b) {
                const int ja = grid.j0 + b * rowsPerBand, jb = std::min(grid.j1, ja + rowsPerBand - 1);
                if (!last.Empty())
                    for (int j = std::max(ja, last.j0); j <= std::min(jb, last.j1); ++j) {
                        const size_t row = size_t(j) * gw;
                        std::fill(field_.begin() + row + last.i0, field_.begin() + row + last.i1 + 1, 0.0f);
                        std::fill(fill_.begin() + row + last.i0, fill_.begin() + row + last.i1 + 1, glm::vec4(0.0f));
                        std::fill(stroke_.begin() + row + last.i0, stroke_.begin() + row + last.i1 + 1, glm::vec4(0.0f));
                    }
                for (const Reach& q : reach_) {
                    const int j0 = std::max(q.j0, ja), j1 = std::min(q.j1, jb);
                    if (j0 > j1) continue;
                    const MetaballParticle& mp = particles[q.index];
                    const float gx = q.gx, gy = q.gy;
                    const int i0 = q.i0, i1 = q.i1;
                    if (q.round) {
                        // A round blob, most of the drink at rest.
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
                        continue;
                    }
                    for (int j = j0; j <= j1; ++j) {
                        const float dy = (j - gy) * nodeY;
                        const float cdy2 = q.c * dy * dy, bdy = q.b * dy;
                        const size_t row = size_t(j) * gw;
                        for (int i = i0; i <= i1; ++i) {
                            const float dx = (i - gx) * nodeX;
                            float s = 1.0f - (q.a * dx * dx + bdy * dx + cdy2);
                            if (s <= 0.0f) continue;
                            const float w = s * s;
                            field_[row + i] += w;
                            fill_[row + i] += w * mp.fill;
                            stroke_[row + i] += w * mp.stroke;
                        }
                    }
                }
                // Straight (not premultiplied) colours at the nodes: the picture interpolates
                // them per pixel, so a mix is a smooth gradient rather than blocks of a node cell.
                // With a colour blend that waits for the whole grid (the blend runs across bands).
                if (!blend && !drawn.Empty())
                    for (int j = std::max(ja, drawn.j0); j <= std::min(jb, drawn.j1); ++j)
                        for (size_t n = size_t(j) * gw + drawn.i0, e = size_t(j) * gw + drawn.i1 + 1; n < e; ++n) {
                            const float f = field_[n];
                            if (f <= 1e-6f) continue;
                            const float inv = 1.0f / f;
                            fill_[n] *= inv;
                            stroke_[n] *= inv;
                        }
            },
            threads - 1);
    }
    used_ = drawn;
    if (blend && !drawn.Empty()) {
        BlendColours(nodeX, nodeY, drawn.i0, drawn.i1, drawn.j0, drawn.j1);
        // Blended fill colours are divided by their blended weights, the strokes by the field.
        for (int j = drawn.j0; j <= drawn.j1; ++j)
            for (size_t n = size_t(j) * gw + drawn.i0, e = size_t(j) * gw + drawn.i1; n <= e; ++n) {
                if (field_[n] <= 1e-6f || weight_[n] <= 1e-12f) continue;
                fill_[n] *= 1.0f / weight_[n];
                stroke_[n] *= 1.0f / field_[n];
            }
    }

    // Cells with a drawn node (a cell spans nodes ci..ci+1 and cj..cj+1), in pixels.
    MetaballBounds now;
    if (!drawn.Empty()) {
        const int ci0 = std::max(0, drawn.i0 - 1), ci1 = std::min(gw - 2, drawn.i1);
        const int cj0 = std::max(0, drawn.j0 - 1), cj1 = std::min(gh - 2, drawn.j1);
        now = {std::min(W, ci0 * step), std::min(H, cj0 * step), std::min(W, (ci1 + 1) * step),
               std::min(H, (cj1 + 1) * step)};
        if (now.x0 >= now.x1 || now.y0 >= now.y1) now = {};
    }
    if (bounds) *bounds = now;

    // The picture in bands of cell rows, each by one thread: a band clears what the buffer held
    // in its rows, then draws the cells in the drawn part of them.
    const float T = threshold, lowT = threshold - std::max(strokeBand, 0.0f);
    const float inv = 1.0f / step;
    uint32_t* px = reinterpret_cast<uint32_t*>(out.rgba.data());
    const int bandRows = 8 * step;
    int rowsFrom = std::min(old.y0 < old.y1 ? old.y0 : H, now.y0 < now.y1 ? now.y0 : H);
    rowsFrom -= rowsFrom % step;  // bands start at a cell's first row
    const int rowsTo = std::max(old.y0 < old.y1 ? old.y1 : 0, now.y0 < now.y1 ? now.y1 : 0);
    const int bands = rowsTo > rowsFrom ? bandsOf(rowsTo - rowsFrom, bandRows) : 0;
    const int cellsFrom = now.x0 / step, cellsTo = (now.x1 + step - 1) / step;
    WorkerPool::Shared().Run(
        bands,
        [&](int b) {
            const int ya = rowsFrom + b * bandRows, yb = std::min(rowsTo, ya + bandRows);
            clearOld(ya, yb);
            if (now.y0 >= now.y1) return;
            const int cjFrom = std::max(now.y0, ya) / step, cjTo = (std::min(now.y1, yb) + step - 1) / step;
            for (int cj = cjFrom; cj < cjTo; ++cj) {
                const int y0 = cj * step;
                if (y0 >= H) break;
                const int y1 = std::min(H, y0 + step);
                for (int ci = cellsFrom; ci < cellsTo; ++ci) {
                    const int x0 = ci * step;
                    if (x0 >= W) break;
                    const size_t n00 = size_t(cj) * gw + ci, n10 = n00 + 1, n01 = n00 + gw, n11 = n01 + 1;
                    const float f00 = field_[n00], f10 = field_[n10], f01 = field_[n01], f11 = field_[n11];
                    // Field change per pixel: the anti-aliased edges are about one pixel wide.
                    const float gx = (f10 - f00 + f11 - f01) * 0.5f * inv, gy = (f01 - f00 + f11 - f10) * 0.5f * inv;
                    const float fw = std::max(std::sqrt(gx * gx + gy * gy), 1e-4f);
                    const float fmax = std::max(std::max(f00, f10), std::max(f01, f11));
                    if (fmax <= lowT - fw || fmax <= 0.0f) continue;
                    const float fmin = std::min(std::min(f00, f10), std::min(f01, f11));
                    const int x1 = std::min(W, x0 + step);
                    // Nodes with no field take the colour of the cell's other nodes.
                    auto colourAt = [&](const std::vector<glm::vec4>& c, size_t n, const glm::vec4& other) {
                        return field_[n] > 1e-6f ? c[n] : other;
                    };
                    const size_t best = f00 >= fmax ? n00 : f10 >= fmax ? n10 : f01 >= fmax ? n01 : n11;
                    const glm::vec4 fb = fill_[best];
                    const glm::vec4 c00 = colourAt(fill_, n00, fb), c10 = colourAt(fill_, n10, fb),
                                    c01 = colourAt(fill_, n01, fb), c11 = colourAt(fill_, n11, fb);
                    if (fmin >= T + fw) {
        #if defined(__SSE2__)
                        if (step == 4 && x1 - x0 == 4) {
                            // Wholly inside, the usual cell: a row of four pixels in one store, the
                            // channels interpolated in the four lanes.
                            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k255 = _mm_set1_ps(255.0f),
                                         quarter = _mm_set1_ps(0.25f);
                            auto lanes = [&](const glm::vec4& c) {
                                return _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(&c.x), zero), one), k255);
                            };
                            __m128 left = lanes(c00), right = lanes(c10);
                            const __m128 dl = _mm_mul_ps(_mm_sub_ps(lanes(c01), left), quarter);
                            const __m128 dr = _mm_mul_ps(_mm_sub_ps(lanes(c11), right), quarter);
                            for (int y = y0; y < y1; ++y) {
                                const __m128 d = _mm_mul_ps(_mm_sub_ps(right, left), quarter);
                                const __m128 p1 = _mm_add_ps(left, d), p2 = _mm_add_ps(p1, d), p3 = _mm_add_ps(p2, d);
                                const __m128i lo = _mm_packs_epi32(_mm_cvtps_epi32(left), _mm_cvtps_epi32(p1));
                                const __m128i hi = _mm_packs_epi32(_mm_cvtps_epi32(p2), _mm_cvtps_epi32(p3));
                                _mm_storeu_si128(reinterpret_cast<__m128i*>(px + size_t(y) * W + x0), _mm_packus_epi16(lo, hi));
                                left = _mm_add_ps(left, dl);
                                right = _mm_add_ps(right, dr);
                            }
                            continue;
                        }
        #endif
                        // Wholly inside: only the fill colour, interpolated in 16.16 fixed point.
                        int32_t cur[4], dl[4], dr[4], right[4];
                        for (int ch = 0; ch < 4; ++ch) {
                            auto fx = [ch](const glm::vec4& c) {
                                return static_cast<int32_t>(std::clamp(c[ch], 0.0f, 1.0f) * (255.0f * 65536.0f));
                            };
                            const int32_t a = fx(c00), b = fx(c01), e = fx(c10), g = fx(c11);
                            cur[ch] = a + 0x8000;
                            right[ch] = e + 0x8000;
                            dl[ch] = (b - a) / step;
                            dr[ch] = (g - e) / step;
                        }
                        for (int y = y0; y < y1; ++y) {
                            int32_t c[4], d[4];
                            for (int ch = 0; ch < 4; ++ch) {
                                c[ch] = cur[ch];
                                d[ch] = (right[ch] - cur[ch]) / step;
                                cur[ch] += dl[ch];
                                right[ch] += dr[ch];
                            }
                            uint32_t* row = px + size_t(y) * W;
                            for (int x = x0; x < x1; ++x) {
                                row[x] = uint32_t(c[0] >> 16) | (uint32_t(c[1] >> 16) << 8) | (uint32_t(c[2] >> 16) << 16) |
                                         (uint32_t(c[3] >> 16) << 24);
                                for (int ch = 0; ch < 4; ++ch) c[ch] += d[ch];
                            }
                        }
                        continue;
                    }
                    const glm::vec4 sb = stroke_[best];
                    const glm::vec4 s00 = colourAt(stroke_, n00, sb), s10 = colourAt(stroke_, n10, sb),
                                    s01 = colourAt(stroke_, n01, sb), s11 = colourAt(stroke_, n11, sb);
                    const float invFw = 1.0f / fw;
                    for (int y = y0; y < y1; ++y) {
                        const float v = (y - y0) * inv;
                        const float left = f00 + (f01 - f00) * v, right = f10 + (f11 - f10) * v;
                        const float dfx = (right - left) * inv;
                        const glm::vec4 cl = c00 + (c01 - c00) * v, cr = c10 + (c11 - c10) * v;
                        const glm::vec4 dc = (cr - cl) * inv;
                        const glm::vec4 sl = s00 + (s01 - s00) * v, sr = s10 + (s11 - s10) * v;
                        const glm::vec4 ds = (sr - sl) * inv;
                        float f = left;
                        glm::vec4 c = cl, sc = sl;
                        uint32_t* row = px + size_t(y) * W;
                        for (int x = x0; x < x1; ++x, f += dfx, c += dc, sc += ds) {
                            // Coverage of the outline's outer edge and of the fill's edge, each a ramp
                            // one pixel wide centred on its threshold.
                            const float outer = std::clamp((f - lowT) * invFw + 0.5f, 0.0f, 1.0f);
                            if (outer <= 0.0f) continue;
                            const float inner = std::clamp((f - T) * invFw + 0.5f, 0.0f, 1.0f);
                            if (inner >= 1.0f && outer >= 1.0f) {
                                row[x] = Pack(c);
                                continue;
                            }
                            glm::vec4 o = sc + (c - sc) * inner;
                            o.a *= outer;
                            row[x] = Pack(o);
                        }
                    }
                }
            }
        },
        threads - 1);
}

} // namespace engine
