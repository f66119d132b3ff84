#include "engine/liquid/FluidSolver.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int kEntriesPerParticle = 48;
constexpr uint32_t kGridW = 128;  // most table columns (a power of two)
constexpr float kSlop = 1e-4f;
// Spare entries at the end of the particle and pair buffers, for the loops that read or write
// eight at a time past the last one in use.
constexpr size_t kPad = 8;

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float Positive(const char* name, float value, float fallback) {
    if (std::isfinite(value) && value > 0.0f) return value;
    Log::Warning(fmt::format("FluidSolver: {} must be positive (got {}); using {}", name, value, fallback));
    return fallback;
}

float NonNegative(const char* name, float value, float fallback) {
    if (std::isfinite(value) && value >= 0.0f) return value;
    Log::Warning(fmt::format("FluidSolver: {} must not be negative (got {}); using {}", name, value, fallback));
    return fallback;
}

bool HasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// Four floats that the compiler keeps in one vector register (unaligned in memory).
typedef float V4 __attribute__((vector_size(16), aligned(4), may_alias));
inline V4& At4(float* base, size_t k) { return *reinterpret_cast<V4*>(base + 4 * k); }

// The grid as the neighbour search reads it.
struct GridView {
    const float* x;
    const float* y;
    const int32_t* cxs;
    const int32_t* cys;
    const uint32_t* start;
    uint32_t w, hmask, wmask;
    float h2;
    size_t maxEntries;
};

// The relaxation's pair terms eight pairs at a time, for the pairs up to the last whole eight;
// returns how many were done. Each pair's record is (w^2, gradient x, gradient y, |gradient|^2),
// and w on its own. The operations of the scalar loop in Relax, one for one (no fused
// multiply-add), so the numbers are the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
// The x and y of the particles k[0..7], from positions stored (x, y) after each other: two
// loads of eight bytes a register half, which is quicker than gathers on most x86 cores.
[[gnu::target("avx2")]] inline void LoadXY8(const float* xy, const uint32_t* k, __m256& x, __m256& y) {
    auto two = [&](uint32_t a, uint32_t b) {
        const __m128 lo = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(xy + 2 * size_t(a))));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(xy + 2 * size_t(b)));
    };
    const __m256 a = _mm256_insertf128_ps(_mm256_castps128_ps256(two(k[0], k[1])), two(k[4], k[5]), 1);
    const __m256 b = _mm256_insertf128_ps(_mm256_castps128_ps256(two(k[2], k[3])), two(k[6], k[7]), 1);
    x = _mm256_shuffle_ps(a, b, 0x88);
    y = _mm256_shuffle_ps(a, b, 0xDD);
}

[[gnu::target("avx2")]] size_t PairTermsAvx2(size_t pairs, const uint32_t* own, const uint32_t* nbr, const float* xy,
                                             float invH, float twoInvH, float* rec, float* w) {
    const __m256 tiny = _mm256_set1_ps(1e-12f), one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 vInvH = _mm256_set1_ps(invH), vTwoInvH = _mm256_set1_ps(twoInvH);
    size_t e = 0;
    for (; e + 8 <= pairs; e += 8) {
        __m256 xi, yi, xj, yj;
        LoadXY8(xy, own + e, xi, yi);
        LoadXY8(xy, nbr + e, xj, yj);
        const __m256 ddx = _mm256_sub_ps(xj, xi), ddy = _mm256_sub_ps(yj, yi);
        const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(ddx, ddx), _mm256_mul_ps(ddy, ddy));
        const __m256 r = _mm256_sqrt_ps(_mm256_max_ps(d2, tiny));
        const __m256 we = _mm256_max_ps(_mm256_sub_ps(one, _mm256_mul_ps(r, vInvH)), zero);
        const __m256 g = _mm256_div_ps(_mm256_mul_ps(vTwoInvH, we), r);
        const __m256 a = _mm256_mul_ps(we, we), gx = _mm256_mul_ps(g, ddx), gy = _mm256_mul_ps(g, ddy);
        const __m256 gg = _mm256_add_ps(_mm256_mul_ps(gx, gx), _mm256_mul_ps(gy, gy));
        _mm256_storeu_ps(w + e, we);
        // Eight records from the four lanes' vectors.
        const __m256 t0 = _mm256_unpacklo_ps(a, gx), t1 = _mm256_unpackhi_ps(a, gx);
        const __m256 t2 = _mm256_unpacklo_ps(gy, gg), t3 = _mm256_unpackhi_ps(gy, gg);
        const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        float* out = rec + 4 * e;
        _mm256_storeu_ps(out, _mm256_permute2f128_ps(u0, u1, 0x20));
        _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(u2, u3, 0x20));
        _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(u0, u1, 0x31));
        _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(u2, u3, 0x31));
    }
    return e;
}
#else
size_t PairTermsAvx2(size_t, const uint32_t*, const uint32_t*, const float*, float, float, float*, float*) {
    return 0;
}
#endif

// For each 8-bit mask, the lanes whose bit is set, packed to the front (the rest zero).
struct PackTable {
    uint64_t lanes[256];
    constexpr PackTable() : lanes() {
        for (int m = 0; m < 256; ++m) {
            uint64_t v = 0;
            int k = 0;
            for (int b = 0; b < 8; ++b)
                if (m & (1 << b)) v |= uint64_t(b) << (8 * k++);
            lanes[m] = v;
        }
    }
};
constexpr PackTable kPack;

// One range of the neighbour search, eight candidates at a time: the same test as the scalar
// loop in FindNeighbours, and the neighbours written in the same order. Writes up to seven
// entries past the returned cursor (the pair buffers have room), reads up to seven candidates
// past j1 (so do the particle arrays) and ignores them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
[[gnu::target("avx2"), gnu::always_inline]] inline size_t ScanAvx2(const float* x, const float* y, const int32_t* cxs, const int32_t* cys,
                                        uint32_t j0, uint32_t j1, float xi, float yi, float h2, int32_t ny,
                                        int32_t lo, uint32_t span, bool sameCell, uint32_t i, uint32_t* nbr,
                                        uint32_t* own, size_t e) {
    const __m256 vxi = _mm256_set1_ps(xi), vyi = _mm256_set1_ps(yi), vh2 = _mm256_set1_ps(h2);
    const __m256i vny = _mm256_set1_epi32(ny), vlo = _mm256_set1_epi32(lo);
    const __m256i vspan = _mm256_set1_epi32(static_cast<int32_t>(span) + 1), vminus = _mm256_set1_epi32(-1);
    const __m256i vi = _mm256_set1_epi32(static_cast<int32_t>(i)), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (uint32_t j = j0; j < j1; j += 8) {
        const __m256i vj = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(j)), lane);
        const __m256 ddx = _mm256_sub_ps(_mm256_loadu_ps(x + j), vxi);
        const __m256 ddy = _mm256_sub_ps(_mm256_loadu_ps(y + j), vyi);
        const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(ddx, ddx), _mm256_mul_ps(ddy, ddy));
        const __m256i off = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cxs + j)), vlo);
        __m256i ok = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cys + j)), vny);
        ok = _mm256_and_si256(ok, _mm256_and_si256(_mm256_cmpgt_epi32(off, vminus), _mm256_cmpgt_epi32(vspan, off)));
        if (sameCell) {
            const __m256i other = _mm256_or_si256(_mm256_xor_si256(_mm256_cmpeq_epi32(off, _mm256_setzero_si256()), vminus),
                                                  _mm256_cmpgt_epi32(vj, vi));
            ok = _mm256_and_si256(ok, other);
        }
        ok = _mm256_and_si256(ok, _mm256_castps_si256(_mm256_cmp_ps(d2, vh2, _CMP_LT_OQ)));
        // Lanes past the range's end never count.
        ok = _mm256_and_si256(ok, _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(j1)), vj));
        const unsigned m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(ok)));
        const __m256i perm = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kPack.lanes[m])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(nbr + e), _mm256_permutevar8x32_epi32(vj, perm));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(own + e), vi);
        e += static_cast<size_t>(__builtin_popcount(m));
    }
    return e;
}


// Slots s0..s1 of one table row for particle i (lo: the cell column of slot s0). False when the
// pair buffers are full.
[[gnu::target("avx2"), gnu::always_inline]] inline bool SlotsAvx2(const GridView& g, uint32_t i, float xi, float yi,
                                                                  uint32_t row, uint32_t s0, uint32_t s1, int32_t ny,
                                                                  int32_t lo, bool sameCell, uint32_t* nbr,
                                                                  uint32_t* own, size_t& e) {
    uint32_t j0 = g.start[row + s0];
    const uint32_t j1 = g.start[row + s1 + 1];
    if (e + (j1 - j0) > g.maxEntries) return false;
    if (sameCell) j0 = std::max(j0, i + 1);  // this cell's particles up to i are never taken
    e = ScanAvx2(g.x, g.y, g.cxs, g.cys, j0, j1, xi, yi, g.h2, ny, lo, s1 - s0, sameCell, i, nbr, own, e);
    return true;
}

// The cells c0..c1 of row ny (split where they wrap round the table's edge) for particle i, as
// in FindNeighbours. False when the pair buffers are full.
[[gnu::target("avx2"), gnu::always_inline]] inline bool RangeAvx2(const GridView& g, uint32_t i, float xi, float yi,
                                                                  int32_t ny, int32_t c0, int32_t c1, bool sameCell,
                                                                  uint32_t* nbr, uint32_t* own, size_t& e) {
    const uint32_t row = (static_cast<uint32_t>(ny) & g.hmask) * g.w;
    const uint32_t sa = static_cast<uint32_t>(c0) & g.wmask, sb = static_cast<uint32_t>(c1) & g.wmask;
    if (sa <= sb) return SlotsAvx2(g, i, xi, yi, row, sa, sb, ny, c0, sameCell, nbr, own, e);
    const bool a = SlotsAvx2(g, i, xi, yi, row, sa, g.w - 1, ny, c0, sameCell, nbr, own, e);
    return SlotsAvx2(g, i, xi, yi, row, 0, sb, ny, c0 + static_cast<int32_t>(g.w - sa), false, nbr, own, e) && a;
}

// The whole neighbour search of FindNeighbours with AVX2; returns the pair count.
[[gnu::target("avx2")]] size_t FindPairsAvx2(const GridView& g, size_t n, uint32_t* first, uint32_t* nbr, uint32_t* own,
                                             bool& dropped) {
    size_t e = 0;
    for (size_t i = 0; i < n; ++i) {
        first[i] = static_cast<uint32_t>(e);
        const int32_t cx = g.cxs[i], cy = g.cys[i];
        const float xi = g.x[i], yi = g.y[i];
        const uint32_t ii = static_cast<uint32_t>(i);
        if (!RangeAvx2(g, ii, xi, yi, cy, cx, cx + 1, true, nbr, own, e)) dropped = true;
        if (!RangeAvx2(g, ii, xi, yi, cy + 1, cx - 1, cx + 1, false, nbr, own, e)) dropped = true;
    }
    return e;
}
#else
size_t FindPairsAvx2(const GridView&, size_t, uint32_t*, uint32_t*, uint32_t*, bool&) { return 0; }
#endif

} // namespace

FluidSolver::FluidSolver(const FluidDef& in) : def_(in) {
    const FluidDef d{};
    def_.particleRadius = Positive("particleRadius", def_.particleRadius, d.particleRadius);
    def_.restSpacing = Positive("restSpacing", def_.restSpacing, d.restSpacing);
    def_.interactionRadius = Positive("interactionRadius", def_.interactionRadius, def_.restSpacing * 2.25f);
    if (def_.interactionRadius <= def_.restSpacing) {
        Log::Warning(fmt::format("FluidSolver: interactionRadius {} must exceed restSpacing {}; using {}",
                                 def_.interactionRadius, def_.restSpacing, def_.restSpacing * 2.25f));
        def_.interactionRadius = def_.restSpacing * 2.25f;
    }
    if (def_.iterations < 1 || def_.iterations > 16) {
        Log::Warning(fmt::format("FluidSolver: iterations must be 1..16 (got {}); using {}", def_.iterations,
                                 d.iterations));
        def_.iterations = d.iterations;
    }
    def_.relaxation = Positive("relaxation", def_.relaxation, d.relaxation);
    def_.maxCorrection = Positive("maxCorrection", def_.maxCorrection, d.maxCorrection);
    def_.overRelaxation = std::clamp(Positive("overRelaxation", def_.overRelaxation, d.overRelaxation), 0.1f, 1.9f);
    def_.damping = NonNegative("damping", def_.damping, d.damping);
    def_.viscosity = std::clamp(NonNegative("viscosity", def_.viscosity, d.viscosity), 0.0f, 1.0f);
    def_.bulkDamping = NonNegative("bulkDamping", def_.bulkDamping, d.bulkDamping);
    def_.compressionViscosity = NonNegative("compressionViscosity", def_.compressionViscosity, d.compressionViscosity);
    def_.contactSkin = std::min(NonNegative("contactSkin", def_.contactSkin, d.contactSkin), def_.restSpacing);
    def_.maxSpeed = Positive("maxSpeed", def_.maxSpeed, d.maxSpeed);
    def_.maxCorrectionSpeed = Positive("maxCorrectionSpeed", def_.maxCorrectionSpeed, d.maxCorrectionSpeed);
    def_.restDensityScale = std::clamp(Positive("restDensityScale", def_.restDensityScale, d.restDensityScale), 0.25f, 2.0f);
    def_.friction = std::clamp(NonNegative("friction", def_.friction, d.friction), 0.0f, 1.0f);
    def_.restitution = std::clamp(NonNegative("restitution", def_.restitution, d.restitution), 0.0f, 1.0f);
    def_.density = Positive("density", def_.density, d.density);
    if (def_.capacity < 1) {
        Log::Warning(fmt::format("FluidSolver: capacity must be at least 1 (got {}); using {}", def_.capacity,
                                 d.capacity));
        def_.capacity = d.capacity;
    }
    if (!Finite(def_.gravity)) {
        Log::Warning("FluidSolver: gravity is not finite; using (0, -9.81)");
        def_.gravity = d.gravity;
    }

    const float h = def_.interactionRadius, s = def_.restSpacing;
    invH_ = 1.0f / h;
    mass_ = def_.density * s * s;
    const int reach = static_cast<int>(std::ceil(h / s));
    for (int a = -reach; a <= reach; ++a)
        for (int b = -reach; b <= reach; ++b) {
            if (a == 0 && b == 0) continue;
            float r = s * std::sqrt(float(a * a + b * b));
            if (r < h) restDensity_ += (1.0f - r / h) * (1.0f - r / h);
        }
    restDensity_ *= def_.restDensityScale;

    const size_t n = static_cast<size_t>(def_.capacity);
    for (auto* v : {&x_, &y_, &vx_, &vy_, &ox_, &oy_, &lambda_, &keep_, &tmpF_}) v->assign(n + kPad, 0.0f);
    for (auto* v : {&acc_, &move_, &vel4_}) v->assign(4 * (n + kPad), 0.0f);
    for (auto* v : {&ids_, &cx_, &cy_, &tmpI_}) v->assign(n + kPad, 0);
    cellOf_.assign(n, 0);
    order_.assign(n, 0);
    contacts_.reserve(n);
    slotOf_.assign(n, -1);
    freeIds_.resize(n);
    for (size_t i = 0; i < n; ++i) freeIds_[i] = static_cast<int32_t>(n - 1 - i);
    maxGridH_ = std::max<uint32_t>(32, std::bit_ceil(static_cast<uint32_t>(2 * n / kGridW + 1)));
    start_.assign(kGridW * maxGridH_ + 1, 0);
    first_.assign(n + 1, 0);
    maxEntries_ = n * kEntriesPerParticle / 2;
    nbr_.assign(maxEntries_ + kPad, 0);
    own_.assign(maxEntries_ + kPad, 0);
    pair_.assign(4 * (maxEntries_ + kPad), 0.0f);
    w_.assign(maxEntries_ + kPad, 0.0f);
}

int FluidSolver::Add(glm::vec2 p, glm::vec2 v) {
    if (!Finite(p) || !Finite(v)) {
        Log::Warning(fmt::format("FluidSolver: refused a particle at ({}, {}) moving ({}, {}): not finite", p.x,
                                 p.y, v.x, v.y));
        return -1;
    }
    if (freeIds_.empty()) return -1;
    int id = freeIds_.back();
    freeIds_.pop_back();
    size_t k = live_++;
    x_[k] = p.x;
    y_[k] = p.y;
    vx_[k] = v.x;
    vy_[k] = v.y;
    ox_[k] = p.x;
    oy_[k] = p.y;
    ids_[k] = id;
    slotOf_[id] = static_cast<int32_t>(k);
    return id;
}

void FluidSolver::RemoveAt(size_t k) {
    int id = ids_[k];
    size_t last = --live_;
    if (k != last) {
        x_[k] = x_[last];
        y_[k] = y_[last];
        vx_[k] = vx_[last];
        vy_[k] = vy_[last];
        ox_[k] = ox_[last];
        oy_[k] = oy_[last];
        ids_[k] = ids_[last];
        slotOf_[ids_[k]] = static_cast<int32_t>(k);
    }
    slotOf_[id] = -1;
    freeIds_.push_back(id);
}

void FluidSolver::Remove(int id) {
    if (!Alive(id)) return;
    RemoveAt(static_cast<size_t>(slotOf_[id]));
}

void FluidSolver::Clear() {
    while (live_ > 0) RemoveAt(live_ - 1);
    pairs_ = 0;
}

bool FluidSolver::Alive(int id) const {
    return id >= 0 && id < def_.capacity && slotOf_[id] >= 0;
}

glm::vec2 FluidSolver::Position(int id) const {
    if (!Alive(id)) return glm::vec2(0.0f);
    int k = slotOf_[id];
    return {x_[k], y_[k]};
}

glm::vec2 FluidSolver::Velocity(int id) const {
    if (!Alive(id)) return glm::vec2(0.0f);
    int k = slotOf_[id];
    return {vx_[k], vy_[k]};
}

bool FluidSolver::SetPosition(int id, glm::vec2 p) {
    if (!Alive(id) || !Finite(p)) {
        Log::Warning(fmt::format("FluidSolver: refused position ({}, {}) for particle {}", p.x, p.y, id));
        return false;
    }
    int k = slotOf_[id];
    x_[k] = ox_[k] = p.x;
    y_[k] = oy_[k] = p.y;
    return true;
}

bool FluidSolver::SetVelocity(int id, glm::vec2 v) {
    if (!Alive(id) || !Finite(v)) {
        Log::Warning(fmt::format("FluidSolver: refused velocity ({}, {}) for particle {}", v.x, v.y, id));
        return false;
    }
    int k = slotOf_[id];
    vx_[k] = v.x;
    vy_[k] = v.y;
    return true;
}

bool FluidSolver::SetGravity(glm::vec2 g) {
    if (!Finite(g)) {
        Log::Warning(fmt::format("FluidSolver: refused gravity ({}, {}): not finite", g.x, g.y));
        return false;
    }
    def_.gravity = g;
    return true;
}

void FluidSolver::Step(float dt, std::span<FluidShape> shapes) {
    if (!(dt > 0.0f && dt <= 1.0f)) return;
    for (auto& s : shapes) {
        s.impulse = glm::vec2(0.0f);
        s.angularImpulse = 0.0f;
    }
    if (live_ == 0) return;
    const size_t n = live_;
    const float gx = def_.gravity.x * dt, gy = def_.gravity.y * dt;
    const float vmax = def_.maxSpeed, vmax2 = vmax * vmax;
    const float keep = 1.0f / (1.0f + def_.damping * dt);
    for (size_t k = 0; k < n; ++k) {
        float vx = vx_[k] * keep + gx, vy = vy_[k] * keep + gy;
        float v2 = vx * vx + vy * vy;
        if (v2 > vmax2) {
            float f = vmax / std::sqrt(v2);
            vx *= f;
            vy *= f;
        }
        vx_[k] = vx;
        vy_[k] = vy;
    }
    // Neighbours are found at the start-of-step positions; they move at most maxSpeed * dt.
    BuildGrid();
    FindNeighbours();
    for (size_t k = 0; k < n; ++k) {
        ox_[k] = x_[k];
        oy_[k] = y_[k];
        x_[k] += vx_[k] * dt;
        y_[k] += vy_[k] * dt;
    }
    Relax();
    const float inv = 1.0f / dt;
    // The velocity is the step's displacement over dt (position-based dynamics), except that
    // the density correction may change it by at most maxCorrectionSpeed: the relaxation still
    // moves the particles apart, but squeezed or overlapping ones (the bottom of a deep cup, a
    // refill poured in one go) are not launched by it, so the liquid comes to rest.
    const float vc = def_.maxCorrectionSpeed, vc2 = vc * vc;
    // How far any particle moved from where it was binned: collisions look for particles only
    // that far around each shape (a cup at rest barely moves; the speed limit caps it).
    float move2 = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        float vx = (x_[k] - ox_[k]) * inv, vy = (y_[k] - oy_[k]) * inv;
        float ex = vx - vx_[k], ey = vy - vy_[k];
        const float e2 = ex * ex + ey * ey;
        if (e2 > vc2) {
            const float f = vc / std::sqrt(e2);
            vx = vx_[k] + ex * f;
            vy = vy_[k] + ey * f;
        }
        float v2 = vx * vx + vy * vy;
        if (v2 > vmax2) {
            float f = vmax / std::sqrt(v2);
            vx *= f;
            vy *= f;
            x_[k] = ox_[k] + vx * dt;
            y_[k] = oy_[k] + vy * dt;
        }
        vx_[k] = vx;
        vy_[k] = vy;
        const float mx = x_[k] - ox_[k], my = y_[k] - oy_[k];
        move2 = std::max(move2, mx * mx + my * my);
    }
    const float moved = std::sqrt(move2);
    ApplyViscosity(dt);
    Collide(moved, shapes);
    SoftenApproach(moved, shapes);
    DropNonFinite();
}

void FluidSolver::BuildGrid() {
    const size_t n = live_;
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (size_t k = 0; k < n; ++k) {
        // Clamp far-away coordinates so the cell index cannot overflow; such particles only
        // lose neighbours they could never have had.
        float fx = std::clamp(x_[k] * invH_, -1e9f, 1e9f), fy = std::clamp(y_[k] * invH_, -1e9f, 1e9f);
        const int32_t cx = static_cast<int32_t>(std::floor(fx)), cy = static_cast<int32_t>(std::floor(fy));
        cx_[k] = cx;
        cy_[k] = cy;
        x0 = std::min(x0, cx);
        x1 = std::max(x1, cx);
        y0 = std::min(y0, cy);
        y1 = std::max(y1, cy);
    }
    cellLo_ = {x0, y0};
    cellHi_ = {x1, y1};
    // The table this step is only as large as the cells in use (and their neighbours) need, so
    // a small or compact fluid clears and sums a small table.
    gridW_ = static_cast<uint32_t>(std::min<int64_t>(kGridW, std::bit_ceil(uint64_t(int64_t(x1) - x0 + 3))));
    gridH_ = static_cast<uint32_t>(std::min<int64_t>(maxGridH_, std::bit_ceil(uint64_t(int64_t(y1) - y0 + 2))));
    const uint32_t hmask = gridH_ - 1, wmask = gridW_ - 1, w = gridW_;
    bool sorted = true;  // already in slot order (a fluid at rest, most steps)
    for (size_t k = 0; k < n; ++k) {
        cellOf_[k] = (static_cast<uint32_t>(cy_[k]) & hmask) * w + (static_cast<uint32_t>(cx_[k]) & wmask);
        sorted &= k == 0 || cellOf_[k] >= cellOf_[k - 1];
    }
    const size_t slots = size_t(gridW_) * gridH_ + 1;
    uint32_t* const start = start_.data();
    std::fill_n(start, slots, 0u);
    for (size_t k = 0; k < n; ++k) ++start[cellOf_[k]];
    uint32_t sum = 0;
    if (sorted) {  // the sort would keep every particle where it is: only the slots' starts
        for (size_t c = 0; c < slots; ++c) {
            const uint32_t count = start[c];
            start[c] = sum;
            sum += count;
        }
        return;
    }
    for (size_t c = 0; c < slots; ++c) {
        sum += start[c];
        start[c] = sum;
    }
    // start_[slot] is now the end of the slot; fill order_ (sorted -> old) from the back with a
    // cursor that ends at the slot's first index — the particles of a slot stay in their order.
    for (size_t k = n; k-- > 0;) order_[--start_[cellOf_[k]]] = static_cast<uint32_t>(k);

    auto permuteF = [&](std::vector<float>& a) {
        for (size_t k = 0; k < n; ++k) tmpF_[k] = a[order_[k]];
        std::swap(a, tmpF_);
    };
    auto permuteI = [&](std::vector<int32_t>& a) {
        for (size_t k = 0; k < n; ++k) tmpI_[k] = a[order_[k]];
        std::swap(a, tmpI_);
    };
    permuteF(x_);
    permuteF(y_);
    permuteF(vx_);
    permuteF(vy_);
    permuteI(ids_);
    permuteI(cx_);
    permuteI(cy_);
    for (size_t k = 0; k < n; ++k) slotOf_[ids_[k]] = static_cast<int32_t>(k);
}

template <class F> void FluidSolver::ForCellsIn(glm::vec2 lower, glm::vec2 upper, F&& f) const {
    // Calls f(k) once for every particle binned in a cell of the box (cells by start positions).
    // Each table row and column slot is visited at most once, so aliased cells cannot repeat.
    // Cells outside those the particles were binned in are empty and skipped.
    const float lo = -1e9f, hi = 1e9f;
    const int32_t x0 = std::max(cellLo_.x, static_cast<int32_t>(std::floor(std::clamp(lower.x * invH_, lo, hi))));
    const int32_t x1 = std::min(cellHi_.x, static_cast<int32_t>(std::floor(std::clamp(upper.x * invH_, lo, hi))));
    const int32_t y0 = std::max(cellLo_.y, static_cast<int32_t>(std::floor(std::clamp(lower.y * invH_, lo, hi))));
    const int32_t y1 = std::min(cellHi_.y, static_cast<int32_t>(std::floor(std::clamp(upper.y * invH_, lo, hi))));
    if (x0 > x1 || y0 > y1) return;
    const uint32_t hmask = gridH_ - 1, wmask = gridW_ - 1, w = gridW_;
    if (double(y1) - y0 + 1 >= gridH_ && double(x1) - x0 + 1 >= gridW_) {
        for (size_t k = 0; k < live_; ++k)
            if (cx_[k] >= x0 && cx_[k] <= x1 && cy_[k] >= y0 && cy_[k] <= y1) f(k);
        return;
    }
    const int64_t rows = std::min<int64_t>(int64_t(y1) - y0 + 1, gridH_);
    const bool wholeRows = int64_t(x1) - x0 + 1 >= int64_t(w);
    for (int64_t r = 0; r < rows; ++r) {
        const int32_t cy = static_cast<int32_t>(y0 + r);
        const uint32_t row = (static_cast<uint32_t>(cy) & hmask) * w;
        auto span = [&](uint32_t a, uint32_t b) {  // slots [a, b] of this row
            for (uint32_t k = start_[row + a], e = start_[row + b + 1]; k < e; ++k)
                if (cx_[k] >= x0 && cx_[k] <= x1 && cy_[k] >= y0 && cy_[k] <= y1) f(k);
        };
        if (wholeRows) {
            span(0, w - 1);
            continue;
        }
        const uint32_t a = static_cast<uint32_t>(x0) & wmask, b = static_cast<uint32_t>(x1) & wmask;
        if (a <= b) {
            span(a, b);
        } else {
            span(a, w - 1);
            span(0, b);
        }
    }
}

void FluidSolver::FindNeighbours() {
    const size_t n = live_;
    const float h2 = def_.interactionRadius * def_.interactionRadius;
    const uint32_t hmask = gridH_ - 1, wmask = gridW_ - 1, w = gridW_;
    size_t e = 0;
    bool dropped = false;
    const float* __restrict x = x_.data();
    const float* __restrict y = y_.data();
    const int32_t* __restrict cxs = cx_.data();
    const int32_t* __restrict cys = cy_.data();
    const uint32_t* __restrict start = start_.data();
    uint32_t* __restrict nbr = nbr_.data();
    uint32_t* __restrict own = own_.data();  // each pair's particle, for the loops over all pairs
    // With AVX2 the whole search is done at once; otherwise particle by particle here.
    size_t from = 0;
    if (HasAvx2()) {
        e = FindPairsAvx2({x, y, cxs, cys, start, w, hmask, wmask, h2, maxEntries_}, n, first_.data(), nbr, own, dropped);
        from = n;
    }
    for (size_t i = from; i < n; ++i) {
        first_[i] = static_cast<uint32_t>(e);
        const int32_t cx = cxs[i], cy = cys[i];
        const float xi = x[i], yi = y[i];
        // Half the stencil, so each pair is found once: this cell (higher indices only), the
        // cell to the right, and the three cells of the row above.
        auto scan = [&](uint32_t row, uint32_t s0, uint32_t s1, int32_t ny, int32_t lo, bool sameCell) {
            const uint32_t j0 = start[row + s0], j1 = start[row + s1 + 1];
            if (e + (j1 - j0) > maxEntries_) {
                dropped = true;
                return;
            }
            const uint32_t span = static_cast<uint32_t>(s1 - s0);
            // Branch-free: every candidate is written, the cursor only moves for neighbours.
            for (uint32_t j = j0; j < j1; ++j) {
                const float ddx = x[j] - xi, ddy = y[j] - yi;
                const uint32_t off = static_cast<uint32_t>(cxs[j] - lo);
                const bool inCells = (cys[j] == ny) & (off <= span) & (!sameCell | (off != 0) | (j > i));
                const bool near = (ddx * ddx + ddy * ddy < h2) & inCells;
                nbr[e] = j;
                own[e] = static_cast<uint32_t>(i);
                e += near;
            }
        };
        auto range = [&](int32_t ny, int32_t c0, int32_t c1, bool sameCell) {
            const uint32_t row = (static_cast<uint32_t>(ny) & hmask) * w;
            const uint32_t sa = static_cast<uint32_t>(c0) & wmask, sb = static_cast<uint32_t>(c1) & wmask;
            if (sa <= sb) {
                scan(row, sa, sb, ny, c0, sameCell);
            } else {  // the cells wrap round the table's edge
                scan(row, sa, w - 1, ny, c0, sameCell);
                scan(row, 0, sb, ny, c0 + static_cast<int32_t>(w - sa), false);
            }
        };
        range(cy, cx, cx + 1, true);
        range(cy + 1, cx - 1, cx + 1, false);
    }
    first_[n] = static_cast<uint32_t>(e);
    pairs_ = e;
    if (dropped && !warnedPairs_) {
        warnedPairs_ = true;
        Log::Warning(fmt::format("FluidSolver: more than {} neighbour entries; the fluid is packed far too "
                                 "tight and some neighbours are ignored",
                                 maxEntries_));
    }
}

void FluidSolver::Relax() {
    // Position-based density constraint (Macklin and Mueller): each particle's density, the sum
    // of (1 - r/h)^2 over its neighbours, is pulled back towards the rest density by a damped
    // Newton step on rho / rho0 - 1 = 0. The constraint only pushes (it is clamped at zero), so
    // the free surface neither clumps nor sticks. Jacobi style: every particle's correction is
    // computed from the same positions, then all are applied. Each pair is listed once (under one
    // of its particles): its geometry is computed once and given to both.
    const size_t n = live_;
    const float invH = invH_, twoInvH = 2.0f * invH_, invRho0 = 1.0f / restDensity_;
    const float eps = def_.relaxation, scale = def_.overRelaxation * invRho0;
    const float maxCorr = def_.maxCorrection * def_.restSpacing, maxCorr2 = maxCorr * maxCorr;
    // Raw pointers: the hot loops must not reload the vectors' storage after every store.
    float* __restrict x = x_.data();
    float* __restrict y = y_.data();
    float* __restrict rec = pair_.data();
    float* __restrict wq = w_.data();
    float* __restrict xy = vel4_.data();  // scratch: the positions as (x, y) pairs
    const bool avx2 = HasAvx2();
    float* __restrict lambda = lambda_.data();
    float* __restrict acc = acc_.data();
    float* __restrict disp = move_.data();
    const uint32_t* __restrict nbr = nbr_.data();
    const uint32_t* __restrict own = own_.data();
    const uint32_t* __restrict first = first_.data();
    // A pair adds its record to its own particle's sums as it is, and to the other's with the
    // gradient turned round: the density, the gradient and the sum of its squares in one vector.
    const V4 toOther = {1.0f, -1.0f, -1.0f, 1.0f};
    for (int it = 0; it < def_.iterations; ++it) {
        std::fill_n(acc, 4 * n, 0.0f);
        // Every pair's geometry first, all pairs in one loop (eight at a time with AVX2), then
        // the sums in the order of the pairs: the same operations in the same order as pair by
        // pair, so the same numbers.
        size_t from = 0;
        if (avx2) {
            for (size_t k = 0; k < n; ++k) {
                xy[2 * k] = x[k];
                xy[2 * k + 1] = y[k];
            }
            from = PairTermsAvx2(pairs_, own, nbr, xy, invH, twoInvH, rec, wq);
        }
        for (size_t e = from; e < pairs_; ++e) {
            const uint32_t i = own[e], j = nbr[e];
            const float ddx = x[j] - x[i], ddy = y[j] - y[i];
            const float r = std::sqrt(std::max(ddx * ddx + ddy * ddy, 1e-12f));
            const float w = std::max(1.0f - r * invH, 0.0f);
            const float g = twoInvH * w / r;  // |grad of w^2| / r
            const float gx = g * ddx, gy = g * ddy;
            At4(rec, e) = V4{w * w, gx, gy, gx * gx + gy * gy};
            wq[e] = w;  // the last pass's weights are the viscosity's
        }
        for (size_t i = 0; i < n; ++i) {
            V4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
            for (uint32_t e = first[i], e1 = first[i + 1]; e < e1; ++e) {
                const V4 v = At4(rec, e);
                sum += v;
                At4(acc, nbr[e]) += v * toOther;
            }
            At4(acc, i) += sum;
        }
        for (size_t i = 0; i < n; ++i) {
            const float rho = acc[4 * i], sgx = acc[4 * i + 1], sgy = acc[4 * i + 2], sg2 = acc[4 * i + 3];
            const float c = rho * invRho0 - 1.0f;
            const float grad = (sgx * sgx + sgy * sgy + sg2) * invRho0 * invRho0;
            lambda[i] = -std::max(c, 0.0f) / (grad + eps);  // (no branch: zero below the rest density)
        }
        std::fill_n(disp, 4 * n, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            const float li = lambda[i];
            V4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
            for (uint32_t e = first[i], e1 = first[i + 1]; e < e1; ++e) {
                const uint32_t j = nbr[e];
                // The gradient points from i towards j; a negative lambda pushes them apart
                // (lanes 1 and 2 are the correction).
                const V4 p = ((li + lambda[j]) * scale) * At4(rec, e);
                sum += p;
                At4(disp, j) -= p;
            }
            At4(disp, i) += sum;
        }
        // A cap on each correction: particles dropped on top of each other (a refill poured in
        // one go) spread over a few steps instead of exploding out of the cup.
        for (size_t i = 0; i < n; ++i) {
            float cx = disp[4 * i + 1], cy = disp[4 * i + 2];
            const float d2 = cx * cx + cy * cy;
            if (d2 > maxCorr2) {
                const float f = maxCorr / std::sqrt(d2);
                cx *= f;
                cy *= f;
            }
            x[i] += cx;
            y[i] += cy;
        }
    }
}

void FluidSolver::ApplyViscosity(float dt) {
    // XSPH-style smoothing: each particle moves part of the way towards the weighted mean
    // velocity of its neighbours (weights from the last relaxation pass). Particles squeezed
    // over the rest density (by the last pass's density) get more of it, and are damped.
    const float c = def_.viscosity, cs = def_.compressionViscosity, bulk = def_.bulkDamping * dt;
    if (c <= 0.0f && cs <= 0.0f && bulk <= 0.0f) return;
    const size_t n = live_;
    float* __restrict vx = vx_.data();
    float* __restrict vy = vy_.data();
    const float* __restrict acc = acc_.data();  // the last pass's densities (lane 0)
    float* __restrict share = lambda_.data();   // scratch: each particle's viscosity
    float* __restrict keep = keep_.data();      // each particle's damping factor
    float* __restrict vel = vel4_.data();       // the velocities and a one: the weights sum in lane 2
    float* __restrict sv = move_.data();        // weighted velocity sums
    const float* __restrict wq = w_.data();
    const uint32_t* __restrict nbr = nbr_.data();
    const uint32_t* __restrict first = first_.data();
    const float invRho0 = 1.0f / restDensity_;
    for (size_t i = 0; i < n; ++i) {
        const float over = std::max(acc[4 * i] * invRho0 - 1.0f, 0.0f);
        share[i] = std::min(c + cs * over, 0.9f);
        keep[i] = 1.0f / (1.0f + bulk * std::min(4.0f * over, 1.0f));
        At4(vel, i) = V4{vx[i], vy[i], 1.0f, 0.0f};
    }
    std::fill_n(sv, 4 * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const V4 vi = At4(vel, i);
        V4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (uint32_t e = first[i], end = first[i + 1]; e < end; ++e) {
            const uint32_t j = nbr[e];
            const float w = wq[e];
            sum += w * At4(vel, j);
            At4(sv, j) += w * vi;
        }
        At4(sv, i) += sum;
    }
    for (size_t i = 0; i < n; ++i) {
        const float sw = sv[4 * i + 2];
        if (sw <= 0.0f) continue;
        const float f = share[i] * std::min(sw, 1.0f);
        vx[i] = (vx[i] + f * (sv[4 * i] / sw - vx[i])) * keep[i];
        vy[i] = (vy[i] + f * (sv[4 * i + 1] / sw - vy[i])) * keep[i];
    }
}

namespace {

/// Where the disk going p0 -> p1 first meets the shape: `t` orders hits along the path (0 for a
/// start that already overlaps), `c` is the centre at contact and `n` the outward normal.
struct Hit {
    float t;
    glm::vec2 c, n;
};

bool Probe(const FluidShape& s, glm::vec2 p0, glm::vec2 p1, float r, Hit& hit) {
    if (std::max(p0.x, p1.x) + r < s.lower.x || std::min(p0.x, p1.x) - r > s.upper.x ||
        std::max(p0.y, p1.y) + r < s.lower.y || std::min(p0.y, p1.y) - r > s.upper.y)
        return false;
    // Most particles near a shape rest just off it (or were just put back on it): a quick test
    // that the whole path stays out of reach.
    if (s.Apart(p0, p1, r, 0.1f * kSlop)) return false;
    // A start already overlapping the shape (a body moved into it, or a corner) is first put
    // back on the surface, so the path is always swept from outside and a thin wall can never
    // be crossed.
    glm::vec2 start = p0;
    bool overlapped = false;
    const bool inside = s.Contains(p0, r);
    if (inside) {
        glm::vec2 o, on;
        if (s.PushOut(p0, r, p0 - p1, o, on)) {
            start = o + on * kSlop;
            overlapped = true;
        }
    }
    float t;
    glm::vec2 n;
    // (A start found outside above needs no second test.)
    if (inside ? s.Sweep(start, p1, r, t, n) : s.SweepFromOutside(start, p1, r, t, n)) {
        hit = {overlapped ? 0.0f : t, start + (p1 - start) * t, n};
        return true;
    }
    glm::vec2 c;
    if (s.PushOut(p1, r, start - p1, c, n)) {
        hit = {overlapped ? 0.0f : 1.0f, c, n};
        return true;
    }
    return false;
}

} // namespace

void FluidSolver::Collide(float moved, std::span<FluidShape> shapes) {
    if (shapes.empty()) return;
    contacts_.clear();
    const float r = def_.particleRadius;
    // No particle moved further than `moved` this step, so only those that started this close
    // can touch.
    const float reach = r + moved + 0.01f;
    for (size_t si = 0; si < shapes.size(); ++si) {
        const FluidShape& s = shapes[si];
        // Particles were binned by their start-of-step position; only those that started
        // within `reach` of the shape's bounds can touch it.
        ForCellsIn(s.lower - glm::vec2(reach), s.upper + glm::vec2(reach), [&](size_t k) {
            Hit h;
            if (Probe(s, {ox_[k], oy_[k]}, {x_[k], y_[k]}, r, h))
                contacts_.push_back({static_cast<uint32_t>(k), static_cast<uint32_t>(si), h.t, h.c, h.n});
        });
    }
    // Each touched particle meets its shapes in path order: the earliest contact first, then the
    // rest of its (deflected) path again, so a slide along the floor still stops at a wall. The
    // first pass takes the contacts just found (by shape order among equally early ones).
    std::sort(contacts_.begin(), contacts_.end(),
              [](const Contact& a, const Contact& b) { return a.k < b.k || (a.k == b.k && a.shape < b.shape); });
    for (size_t c0 = 0; c0 < contacts_.size();) {
        const uint32_t k = contacts_[c0].k;
        size_t bestC = c0, c1 = c0 + 1;
        for (; c1 < contacts_.size() && contacts_[c1].k == k; ++c1)
            if (contacts_[c1].t < contacts_[bestC].t) bestC = c1;
        const Contact& first = contacts_[bestC];
        Respond(k, shapes[first.shape], first.c, first.n, {x_[k], y_[k]});
        c0 = c1;
        for (int pass = 1; pass < 4; ++pass) {
            glm::vec2 p0{ox_[k], oy_[k]}, p1{x_[k], y_[k]};
            Hit best{2.0f, {}, {}};
            FluidShape* bs = nullptr;
            for (auto& s : shapes) {
                Hit h;
                if (Probe(s, p0, p1, r, h) && h.t < best.t) {
                    best = h;
                    bs = &s;
                }
            }
            if (!bs) break;
            Respond(k, *bs, best.c, best.n, p1);
        }
    }
}

void FluidSolver::SoftenApproach(float moved, std::span<FluidShape> shapes) {
    // Within contactSkin of a shape, the speed towards it is taken away in proportion to how far
    // into the skin the particle is (all of it at contact), relative to the shape's own motion.
    // Moving shapes take the momentum, as on contact.
    const float skin = def_.contactSkin;
    if (skin <= 0.0f || shapes.empty()) return;
    const float r = def_.particleRadius, outer = r + skin, invSkin = 1.0f / skin;
    // Particles are binned by their start-of-step position; a collision moves one along or back
    // on its path, so it is at most `moved` (and a hair) from there.
    const float reach = outer + moved + 0.01f;
    for (auto& s : shapes) {
        ForCellsIn(s.lower - glm::vec2(reach), s.upper + glm::vec2(reach), [&](size_t k) {
            const glm::vec2 p{x_[k], y_[k]}, v{vx_[k], vy_[k]};
            if (p.x + outer < s.lower.x || p.x - outer > s.upper.x || p.y + outer < s.lower.y || p.y - outer > s.upper.y)
                return;
            glm::vec2 touch, n;
            if (!s.PushOut(p, outer, -v, touch, n)) return;
            const float vn = glm::dot(v - s.VelocityAt(p), n);
            if (vn >= 0.0f) return;
            const float depth = glm::length(touch - p);
            const glm::vec2 dv = -std::min(depth * invSkin, 1.0f) * vn * n;
            vx_[k] = v.x + dv.x;
            vy_[k] = v.y + dv.y;
            s.AddImpulse(p, -mass_ * dv);
        });
    }
}

void FluidSolver::Respond(size_t k, FluidShape& s, glm::vec2 c, glm::vec2 n, glm::vec2 p1) {
    glm::vec2 rem = p1 - c;
    float into = rem.x * n.x + rem.y * n.y;
    if (into < 0.0f) rem -= into * n;
    glm::vec2 pos = c + rem * (1.0f - def_.friction) + n * kSlop;
    glm::vec2 v{vx_[k], vy_[k]};
    glm::vec2 vs = s.VelocityAt(c);
    glm::vec2 rel = v - vs;
    float vn = rel.x * n.x + rel.y * n.y;
    glm::vec2 nv = v;
    if (vn < 0.0f) {
        glm::vec2 relT = rel - vn * n;
        nv = vs + relT * (1.0f - def_.friction) - def_.restitution * vn * n;
    }
    s.AddImpulse(c, -mass_ * (nv - v));
    x_[k] = pos.x;
    y_[k] = pos.y;
    vx_[k] = nv.x;
    vy_[k] = nv.y;
    ox_[k] = c.x + n.x * kSlop;
    oy_[k] = c.y + n.y * kSlop;
}

void FluidSolver::DropNonFinite() {
    // First a quick look at the exponent bits of all (all ones: not finite); one by one only if
    // one is.
    auto notFinite = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return uint32_t((b & 0x7f800000u) == 0x7f800000u);
    };
    uint32_t bad = 0;
    for (size_t k = 0; k < live_; ++k) bad |= notFinite(x_[k]) | notFinite(y_[k]) | notFinite(vx_[k]) | notFinite(vy_[k]);
    if (!bad) return;
    for (size_t k = live_; k-- > 0;) {
        if (std::isfinite(x_[k]) && std::isfinite(y_[k]) && std::isfinite(vx_[k]) && std::isfinite(vy_[k]))
            continue;
        Log::Error(fmt::format("FluidSolver: particle {} became non-finite and was removed", ids_[k]));
        RemoveAt(k);
    }
}

} // namespace engine
