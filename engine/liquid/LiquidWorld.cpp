#include "engine/liquid/LiquidWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <box2d/box2d.h>
#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

LiquidWorldDef Checked(LiquidWorldDef d) {
    if (d.layer < 0 || d.layer >= LayerMask::kLayerCount) {
        Log::Warning(fmt::format("LiquidWorld: layer {} is out of range; using 4 (Water)", d.layer));
        d.layer = 4;
    }
    if (d.renderDivisor < 1 || d.renderDivisor > 8) {
        Log::Warning(fmt::format("LiquidWorld: renderDivisor {} must be 1..8; using 1", d.renderDivisor));
        d.renderDivisor = 1;
    }
    return d;
}

} // namespace

LiquidWorld::LiquidWorld(const LiquidWorldDef& def) : def_(Checked(def)), solver_(def_.fluid) {
    def_.fluid = solver_.Def();
    rasterizer_.motionStretch = def_.motionStretch;
    rasterizer_.colourBlend = def_.colourBlend;
    slots_.resize(static_cast<size_t>(solver_.Capacity()));
    byHeight_.reserve(slots_.size());
    particles_.reserve(slots_.size());
    inside_.reserve(256);
    insideNext_.reserve(256);
}

LiquidWorld::~LiquidWorld() {
    for (LiquidParticle* p : particles_) {
        p->world_ = nullptr;
        p->id_ = -1;
        p->waiting_ = false;
    }
    if (physics_ && PhysicsWorld::Get() == physics_ && providerId_) physics_->RemoveRaycastProvider(providerId_);
    if (render_ && RenderSystem::Get() == render_ && drawableId_ >= 0) render_->RemoveWorldDrawable(drawableId_);
}

LiquidWorld* LiquidWorld::Get() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<LiquidWorld>() : nullptr;
}

LiquidParticle* LiquidWorld::Acquire(const glm::vec4& fill, const glm::vec4& stroke, glm::vec2 velocity,
                                     float lightness) {
    LiquidParticle* p = nullptr;
    for (LiquidParticle* c : particles_)
        if (!c->gameObject().ActiveSelf() && !c->IsDestroyed() && !c->gameObject().IsDestroyed()) {
            p = c;
            break;
        }
    if (!p && particles_.size() < slots_.size()) {
        GameObject* g = GameObject::Create("Metaball_liquid");
        if (!g) return nullptr;
        g->SetActive(false);  // the collider must be marked before it is enabled
        g->tag = "Metaball_liquid";
        g->layer = def_.layer;
        auto* col = g->AddComponent<CircleCollider2D>();
        col->radius = def_.fluid.particleRadius;
        col->externallySimulated = true;
        p = g->AddComponent<LiquidParticle>();
        p->world_ = this;
        particles_.push_back(p);
    }
    if (!p) {
        // At the cap: the oldest particle in the fluid makes room.
        LiquidParticle* oldest = nullptr;
        for (int k = 0; k < solver_.LiveCount(); ++k) {
            LiquidParticle* c = slots_[solver_.LiveId(k)].particle;
            if (c && (!oldest || c->serial_ < oldest->serial_)) oldest = c;
        }
        if (!oldest) return nullptr;
        oldest->gameObject().SetActive(false);
        p = oldest;
    }
    p->fill_ = fill;
    p->stroke_ = stroke;
    p->launch_ = std::isfinite(velocity.x) && std::isfinite(velocity.y) ? velocity : glm::vec2(0.0f);
    p->fresh_ = true;
    p->lightness_ = std::isfinite(lightness) ? std::clamp(lightness, 0.0f, 1.0f) : 0.0f;
    return p;
}

bool LiquidWorld::Crowded(glm::vec2 at) const {
    const float d = solver_.Def().restSpacing * kCrowdedSpacing, d2 = d * d;
    for (int k = 0; k < solver_.LiveCount(); ++k) {
        const glm::vec2 q = solver_.LivePosition(k) - at;
        if (q.x * q.x + q.y * q.y < d2) return true;
    }
    return false;
}

void LiquidWorld::Activate(LiquidParticle& p) {
    if (p.id_ >= 0 || p.waiting_) return;
    glm::vec3 pos = p.transform().Position();
    if (!Finite(pos)) {
        Log::Warning(fmt::format("LiquidWorld: particle '{}' is at a position that is not finite; it stays out "
                                 "of the liquid",
                                 p.gameObject().name),
                     &p.gameObject());
        return;
    }
    // Put back on top of another particle, it waits until the one there has moved away: a heap
    // of particles activated on one spot (the refill after a shake) then pours out of it as
    // liquid instead of bursting apart. A spawner's new particles go in at once: it spaces them.
    const bool fresh = p.fresh_;
    p.fresh_ = false;
    if (!fresh && Crowded({pos.x, pos.y})) {
        p.waiting_ = true;
        waiting_.push_back(&p);
        return;
    }
    Admit(p, pos);
}

void LiquidWorld::AdmitWaiting() {
    if (waiting_.empty()) return;
    // The lowest first (along the gravity): a heap runs out of its bottom as a falling sheet,
    // row after row, each leaving at kPourOutSpeed as if poured from a jug.
    const glm::vec2 g = solver_.Gravity();
    const float gl = std::sqrt(g.x * g.x + g.y * g.y);
    const glm::vec2 down = gl > 1e-6f ? g / gl : glm::vec2(0.0f, -1.0f);
    std::stable_sort(waiting_.begin(), waiting_.end(), [down](LiquidParticle* a, LiquidParticle* b) {
        const glm::vec3 pa = a->transform().Position(), pb = b->transform().Position();
        return pa.x * down.x + pa.y * down.y > pb.x * down.x + pb.y * down.y;
    });
    // The fluid's particles around the waiting ones, binned into cells at least the crowding
    // distance wide: each waiting particle looks at its own cell and the eight around it.
    const float d = solver_.Def().restSpacing * kCrowdedSpacing, d2 = d * d;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (LiquidParticle* p : waiting_) {
        const glm::vec3 pos = p->transform().Position();
        lo = glm::min(lo, glm::vec2(pos));
        hi = glm::max(hi, glm::vec2(pos));
    }
    lo -= glm::vec2(d);
    hi += glm::vec2(d);
    const float cell = std::max(d, std::max(hi.x - lo.x, hi.y - lo.y) / 48.0f);
    const int cw = static_cast<int>((hi.x - lo.x) / cell) + 1, ch = static_cast<int>((hi.y - lo.y) / cell) + 1;
    auto cellOf = [&](glm::vec2 p) {
        const int cx = std::clamp(static_cast<int>((p.x - lo.x) / cell), 0, cw - 1);
        const int cy = std::clamp(static_cast<int>((p.y - lo.y) / cell), 0, ch - 1);
        return cy * cw + cx;
    };
    near_.clear();
    for (int k = 0; k < solver_.LiveCount(); ++k) {
        const glm::vec2 q = solver_.LivePosition(k);
        if (q.x >= lo.x && q.y >= lo.y && q.x <= hi.x && q.y <= hi.y) near_.push_back({cellOf(q), q});
    }
    std::sort(near_.begin(), near_.end(), [](const Near& a, const Near& b) { return a.cell < b.cell; });
    cellStart_.assign(static_cast<size_t>(cw * ch + 1), 0);
    for (const Near& e : near_) ++cellStart_[static_cast<size_t>(e.cell) + 1];
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    auto crowded = [&](glm::vec2 at) {
        const int c = cellOf(at), cx = c % cw, cy = c / cw;
        for (int y = std::max(0, cy - 1); y <= std::min(ch - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(cw - 1, cx + 1); ++x) {
                const size_t n = static_cast<size_t>(y * cw + x);
                for (int e = cellStart_[n]; e < cellStart_[n + 1]; ++e) {
                    const glm::vec2 q = near_[static_cast<size_t>(e)].position - at;
                    if (q.x * q.x + q.y * q.y < d2) return true;
                }
            }
        // Those let in this step are not binned.
        for (const glm::vec2& q0 : admitted_) {
            const glm::vec2 q = q0 - at;
            if (q.x * q.x + q.y * q.y < d2) return true;
        }
        return false;
    };
    admitted_.clear();
    size_t kept = 0;
    for (LiquidParticle* p : waiting_) {
        const glm::vec3 pos = p->transform().Position();
        if (crowded({pos.x, pos.y})) {
            waiting_[kept++] = p;
            continue;
        }
        p->waiting_ = false;
        p->launch_ = down * kPourOutSpeed;
        Admit(*p, pos);
        admitted_.push_back({pos.x, pos.y});
    }
    waiting_.resize(kept);
    // Nothing had room: the fluid itself has risen into what is left of the heap (a full cup
    // refilled). The lowest few join it where they are, as many each step as the relaxation
    // spreads without launching them, instead of waiting unseen for ever.
    if (admitted_.empty() && !waiting_.empty()) {
        const size_t n = std::min<size_t>(waiting_.size(), kStalledAdmits);
        for (size_t k = 0; k < n; ++k) {
            LiquidParticle* p = waiting_[k];
            p->waiting_ = false;
            Admit(*p, p->transform().Position());
        }
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

void LiquidWorld::Admit(LiquidParticle& p, glm::vec3 pos) {
    if (solver_.Full()) {
        LiquidParticle* oldest = nullptr;
        for (int k = 0; k < solver_.LiveCount(); ++k) {
            LiquidParticle* c = slots_[solver_.LiveId(k)].particle;
            if (c && c != &p && (!oldest || c->serial_ < oldest->serial_)) oldest = c;
        }
        if (oldest) oldest->gameObject().SetActive(false);
    }
    int id = solver_.Add({pos.x, pos.y}, p.launch_);
    p.launch_ = glm::vec2(0.0f);
    if (id < 0) {
        Log::Warning("LiquidWorld: the liquid is full; a particle stays out of it", &p.gameObject());
        return;
    }
    p.id_ = id;
    p.serial_ = ++serial_;
    Slot& s = slots_[id];
    s.particle = &p;
    s.collider = p.GetComponent<Collider2D>();
    s.fill = p.fill_;
    s.stroke = p.stroke_;
    s.lightness = p.lightness_;
    if (s.lightness > 0.0f) ++lightCount_;
}

void LiquidWorld::Deactivate(LiquidParticle& p) {
    if (p.waiting_) {
        p.waiting_ = false;
        std::erase(waiting_, &p);
    }
    if (p.id_ < 0) return;
    const int id = p.id_;
    if (slots_[id].lightness > 0.0f) --lightCount_;
    solver_.Remove(id);
    slots_[id] = Slot{};
    p.id_ = -1;
    std::erase_if(inside_, [id](const Inside& e) { return e.id == id; });
}

// Reached from OnDestroy or from the destructor, whichever comes first; clearing world_ makes the
// second one do nothing.
void LiquidWorld::Forget(LiquidParticle& p) {
    Deactivate(p);
    std::erase(particles_, &p);
    p.world_ = nullptr;
}

void LiquidWorld::ColorChanged(LiquidParticle& p) {
    if (p.id_ < 0) return;
    slots_[p.id_].fill = p.fill_;
    slots_[p.id_].stroke = p.stroke_;
}

void LiquidWorld::Attach(PhysicsWorld* physics) {
    physics_ = physics;
    providerId_ = 0;
    coupling_.reset();
    coupledWorld_ = nullptr;
    if (!physics) return;
    providerId_ = physics->AddRaycastProvider([this](const RaycastQuery2D& q) { return Raycast(q); });
    coupledWorld_ = &physics->World();
    coupling_ = std::make_unique<Box2DFluidCoupling>(*coupledWorld_);
    const int layer = def_.layer;
    // Solid fixtures follow the physics layer matrix as if the whole fluid were one collider on
    // def_.layer.
    coupling_->SetFilter([physics, layer](const b2Fixture& f) {
        Collider2D* c = PhysicsWorld::ColliderOf(&f);
        if (!c) return true;  // a fixture made outside the components: it collides
        return physics->LayersCollide(layer, c->gameObject().layer);
    });
}

void LiquidWorld::FixedStep(Engine& /*engine*/, float dt) {
    PhysicsWorld* physics = PhysicsWorld::Get();
    if (physics != physics_) Attach(physics);
    if (physics) solver_.SetGravity(physics->Gravity());
    AdmitWaiting();
    if (solver_.LiveCount() == 0) {
        inside_.clear();
        return;
    }
    if (coupling_) {
        coupling_->Gather(solver_, dt);
        solver_.Step(dt, coupling_->Solids());
        coupling_->Apply();
    } else {
        solver_.Step(dt);
    }
    if (lightCount_ > 0) SortLayers();
    SyncTransforms();
    if (physics && coupling_) DetectTriggers(*physics);
}

void LiquidWorld::SortLayers() {
    // The particles are all the same liquid; what a colour marks is which drink is where. Where
    // a lighter particle rests under a heavier one, the two trade places by trading colours and
    // lightness: the lighter colour rises and the heavier one slides down and sideways under it,
    // so layers settle in order while the fluid itself (its surface, the gauges, the toppings)
    // does not move at all. Every other step each lighter particle trades with the heaviest of
    // the particles resting above it, up to 1.5 rest spacings higher and 5 to either side (a
    // colour moves at most that far a trade): an interface levels out, since a step in it one
    // row high and up to 5 particles wide still finds a partner. Particles falling or sloshing
    // faster than kSortSpeed take no part.
    constexpr float kSortSpeed = 3.0f;
    if (++sortStep_ % 2 != 0) return;
    const float sp = solver_.Def().restSpacing;
    const float dyMin = 0.1f * sp, dyMax = 1.5f * sp, dxMax = 5.0f * sp, v2Max = kSortSpeed * kSortSpeed;
    const int n = solver_.LiveCount();
    byHeight_.clear();
    for (int k = 0; k < n; ++k) {
        const glm::vec2 v = solver_.LiveVelocity(k);
        if (v.x * v.x + v.y * v.y <= v2Max) byHeight_.push_back(k);
    }
    std::sort(byHeight_.begin(), byHeight_.end(),
              [this](int a, int b) { return solver_.LivePosition(a).y < solver_.LivePosition(b).y; });
    const size_t m = byHeight_.size();
    for (size_t a = 0; a < m; ++a) {
        const int i = byHeight_[a];
        Slot& si = slots_[static_cast<size_t>(solver_.LiveId(i))];
        if (si.lightness <= 0.0f) continue;
        const glm::vec2 pi = solver_.LivePosition(i);
        Slot* heaviest = nullptr;
        for (size_t b = a + 1; b < m; ++b) {
            const glm::vec2 pj = solver_.LivePosition(byHeight_[b]);
            if (pj.y - pi.y > dyMax) break;
            if (pj.y - pi.y < dyMin || std::abs(pj.x - pi.x) > dxMax) continue;
            Slot& sj = slots_[static_cast<size_t>(solver_.LiveId(byHeight_[b]))];
            if (sj.lightness < si.lightness && (!heaviest || sj.lightness < heaviest->lightness)) heaviest = &sj;
        }
        if (!heaviest) continue;
        Slot& sj = *heaviest;
        std::swap(si.fill, sj.fill);
        std::swap(si.stroke, sj.stroke);
        std::swap(si.lightness, sj.lightness);
        if (si.particle && sj.particle) {
            std::swap(si.particle->fill_, sj.particle->fill_);
            std::swap(si.particle->stroke_, sj.particle->stroke_);
            std::swap(si.particle->lightness_, sj.particle->lightness_);
        }
    }
}

void LiquidWorld::SyncTransforms() {
    for (int k = 0; k < solver_.LiveCount(); ++k) {
        const Slot& s = slots_[solver_.LiveId(k)];
        if (!s.particle) continue;
        Transform& t = s.particle->transform();
        glm::vec2 p = solver_.LivePosition(k);
        // Under a parent the solver's world position has to go through SetPosition; for a root
        // object local and world position are the same, so the local one is written directly. Both
        // keep z.
        if (t.Parent()) {
            t.SetPosition({p.x, p.y, t.Position().z});
        } else {
            glm::vec3 lp = t.LocalPosition();
            t.SetLocalPosition({p.x, p.y, lp.z});
        }
    }
}

void LiquidWorld::DetectTriggers(PhysicsWorld& physics) {
    insideNext_.clear();
    auto sensors = coupling_->Sensors();
    const float r = solver_.Def().particleRadius;
    for (size_t i = 0; i < sensors.size(); ++i) {
        const FluidShape& s = sensors[i];
        Collider2D* trigger = PhysicsWorld::ColliderOf(coupling_->SensorFixture(i));
        if (!trigger || !physics.LayersCollide(def_.layer, trigger->gameObject().layer)) continue;
        for (int k = 0; k < solver_.LiveCount(); ++k) {
            glm::vec2 p = solver_.LivePosition(k);
            // A cheap test of the particle's box against the shape's bounds spares most distant
            // pairs the exact Contains.
            if (p.x + r < s.lower.x || p.x - r > s.upper.x || p.y + r < s.lower.y || p.y - r > s.upper.y) continue;
            if (s.Contains(p, r)) insideNext_.push_back({trigger, solver_.LiveId(k)});
        }
    }
    // Several sensor fixtures can belong to one collider, so the same pair may be listed twice;
    // sorting brings duplicates together for unique and sets up the merge below.
    std::sort(insideNext_.begin(), insideNext_.end());
    insideNext_.erase(std::unique(insideNext_.begin(), insideNext_.end()), insideNext_.end());
    // Entered = inside now, not before. inside_ is sorted too.
    size_t a = 0;
    // Both lists are walked once, in step. If a trigger held ids 3 and 7 and now holds 3 and 5,
    // then 3 is matched and skipped while 5 is reported as entering.
    for (const Inside& e : insideNext_) {
        while (a < inside_.size() && inside_[a] < e) ++a;
        if (a < inside_.size() && inside_[a] == e) continue;
        const Slot& s = slots_[e.id];
        if (s.collider) physics.NotifyTriggerEnter(e.trigger, s.collider);
    }
    std::swap(inside_, insideNext_);
}

// Solves for the nearest point where the ray meets each particle's circle, which requires
// q.direction to have unit length. With the origin 5 from a centre, radius 1 and the ray aimed at
// it, b is -5, c is 24 and disc is 1, so the hit is at distance 4.
RaycastHit2D LiquidWorld::Raycast(const RaycastQuery2D& q) const {
    RaycastHit2D best;
    if (!LayerMask(q.layerMask).Contains(def_.layer)) return best;
    if (!(q.length > 0.0f) || !std::isfinite(q.length)) return best;
    const float r = solver_.Def().particleRadius, r2 = r * r;
    const glm::vec2 o = q.origin, d = q.direction;
    float bestT = q.length;
    int bestK = -1;
    for (int k = 0; k < solver_.LiveCount(); ++k) {
        glm::vec2 m = o - solver_.LivePosition(k);
        float b = glm::dot(m, d);
        float c = glm::dot(m, m) - r2;
        // The origin is outside the circle and the ray points away from it.
        if (c > 0.0f && b > 0.0f) continue;
        float disc = b * b - c;
        if (disc < 0.0f) continue;
        // A ray that starts inside a particle hits it at distance 0.
        float t = c <= 0.0f ? 0.0f : -b - std::sqrt(disc);
        if (t < 0.0f || t > bestT) continue;
        if (t == bestT && bestK >= 0) continue;
        bestT = t;
        bestK = k;
    }
    if (bestK < 0) return best;
    const Slot& s = slots_[solver_.LiveId(bestK)];
    if (!s.collider) return best;
    best.collider = s.collider;
    best.distance = bestT;
    best.point = o + d * bestT;
    glm::vec2 n = best.point - solver_.LivePosition(bestK);
    float len = glm::length(n);
    // A ray starting exactly at the centre has no outward direction, so the normal faces back
    // along the ray.
    best.normal = len > 1e-6f ? n / len : -d;
    best.fraction = bestT / q.length;
    return best;
}

void LiquidWorld::RasterizeInto(PixelBuffer& out, glm::vec2 viewMin, glm::vec2 viewSize, MetaballBounds* bounds) {
    drawList_.clear();
    for (int k = 0; k < solver_.LiveCount(); ++k) {
        const Slot& s = slots_[solver_.LiveId(k)];
        drawList_.push_back({solver_.LivePosition(k), s.fill, s.stroke, solver_.LiveVelocity(k)});
    }
    rasterizer_.Rasterize(out, drawList_.data(), static_cast<int>(drawList_.size()), viewMin, viewSize, bounds);
}

namespace {
/// Bytes of the liquid's buffers made (allocated and written once) per frame before the first pour.
constexpr size_t kPrepareBytes = size_t(1) << 20;

/// Grows `buffer` towards a w x h picture by at most kPrepareBytes; true once it is one. Its size
/// is set only then, so a buffer half made is never taken for a picture.
bool GrowPicture(PixelBuffer& buffer, int w, int h) {
    if (buffer.width == w && buffer.height == h) return true;
    const size_t whole = size_t(w) * size_t(h) * 4;
    if (buffer.width != 0 || buffer.rgba.size() > whole) buffer = PixelBuffer();
    buffer.rgba.reserve(whole);
    buffer.rgba.resize(std::min(whole, buffer.rgba.size() + kPrepareBytes), 0);
    if (buffer.rgba.size() < whole) return false;
    buffer.width = w;
    buffer.height = h;
    return true;
}
} // namespace

void LiquidWorld::Prepare(int w, int h) {
    // Before the first pour, the picture, its texture and the field grid are made a piece a
    // frame: at a phone's resolution they are some 25 MB, and the frame the pour starts in (or
    // any one frame) would otherwise allocate and fill them all.
    if (idleFrames_ < 1) {
        ++idleFrames_;
        return;
    }
    if (picture_.width != w || picture_.height != h) {
        if (GrowPicture(picture_, w, h)) pictureBounds_ = {};
    } else if (!texture_ || texture_->Pixels().width != w || texture_->Pixels().height != h) {
        // The texture's own buffer, made new rather than copied from the picture.
        if (GrowPicture(spare_, w, h)) {
            texture_ = Texture::FromPixels(std::move(spare_), "liquid");
            spare_ = PixelBuffer();
            textureBounds_ = {};
        }
    } else {
        rasterizer_.Reserve(w, h, kPrepareBytes);
    }
}

void LiquidWorld::AttachRenderer(RenderSystem* rs) {
    render_ = rs;
    drawableId_ = -1;
    if (!rs) return;
    drawableId_ = rs->AddWorldDrawable(
        def_.sortingOrder, [this](Renderer& r, const Camera& cam) { Draw(r, cam); }, def_.layer);
}

// Draws nothing itself; it only keeps the drawable registered with the current render system,
// which then calls Draw.
void LiquidWorld::Render(Engine& /*engine*/) {
    RenderSystem* rs = RenderSystem::Get();
    if (rs != render_) AttachRenderer(rs);
}

void LiquidWorld::Draw(Renderer& r, const Camera& cam) {
    const int w = std::max(1, r.Width() / def_.renderDivisor), h = std::max(1, r.Height() / def_.renderDivisor);
    if (solver_.LiveCount() == 0) {
        Prepare(w, h);
        return;
    }
    if (picture_.width != w || picture_.height != h) {
        picture_ = PixelBuffer(w, h);  // new, so transparent
        pictureBounds_ = {};
    }
    Rect view = cam.WorldRect();
    // Drawn with the renderer's threads; only the part of the picture the liquid held last
    // time is cleared, and only the part it holds now is drawn on the screen.
    rasterizer_.threads = r.Threads();
    RasterizeInto(picture_, view.position(), view.size(), &pictureBounds_);
    // The picture goes to the texture and the texture's last one comes back to draw the next
    // frame into: a full-screen picture is not copied or allocated every frame.
    if (!texture_) {
        texture_ = Texture::FromPixels(picture_, "liquid");
        textureBounds_ = pictureBounds_;
    } else {
        texture_->SwapPixels(picture_);
        std::swap(pictureBounds_, textureBounds_);
        // A buffer still held by a draw is not given back: the next frame makes a new one.
        if (picture_.Empty()) pictureBounds_ = {};
    }
    const MetaballBounds& b = textureBounds_;
    if (b.Empty()) return;
    // The drawn part as a quad of its own, texel for texel where the whole picture would be.
    const float W = static_cast<float>(r.Width()), H = static_cast<float>(r.Height());
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float x0 = static_cast<float>(b.x0) * W / fw, x1 = static_cast<float>(b.x1) * W / fw;
    const float top = H - static_cast<float>(b.y0) * H / fh, bottom = H - static_cast<float>(b.y1) * H / fh;
    const float u0 = static_cast<float>(b.x0) / fw, u1 = static_cast<float>(b.x1) / fw;
    const float v0 = static_cast<float>(b.y0) / fh, v1 = static_cast<float>(b.y1) / fh;
    r.DrawQuad(texture_.get(), {glm::vec2(x0, bottom), glm::vec2(x1, bottom), glm::vec2(x1, top), glm::vec2(x0, top)},
               {glm::vec2(u0, v1), glm::vec2(u1, v1), glm::vec2(u1, v0), glm::vec2(u0, v0)}, glm::vec4(1.0f));
}

} // namespace engine
