/*
 * Builds one picture by running the registered callbacks in stages: cameras, then post effects,
 * then overlays, all through DrawScene into whichever renderer it is given. Render does this for
 * the screen, serves the queued captures and presents. CaptureNow does the same into an offscreen
 * renderer. Callbacks may change the lists while these are being walked, so drawing_ makes world
 * and overlay additions wait in side lists and removals only set a flag. Compact settles both
 * before and after each picture.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace engine {
namespace {

// Runs one callback through Guard and supplies the log text for whatever it throws. Without
// t.error there are no words to quote, so the message falls back to an unknown error.
template <class F> void Guarded(const char* what, F&& f) {
    Guard(std::forward<F>(f), [what](const Thrown& t) {
        return t.error ? fmt::format("RenderSystem: {} failed: {}", what, t.Text())
                       : fmt::format("RenderSystem: {} failed with an unknown error", what);
    });
}

} // namespace

RenderSystem::RenderSystem(Renderer& renderer) : renderer_(&renderer) {}
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Get() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<RenderSystem>() : nullptr;
}

int RenderSystem::AddWorldDrawable(int sortingOrder, WorldDraw draw, int layer) {
    const int id = nextId_++;
    World w{id, sortingOrder, layer, std::move(draw)};
    // While a picture is drawn, items_ holds pointers into world_. Appending there could
    // reallocate the vector and leave them dangling, so the new entry waits for Compact.
    if (drawing_) addedWorld_.push_back(std::move(w));
    else world_.push_back(std::move(w));
    return id;
}

// Looks in both lists, since an entry added during the current picture is still in addedWorld_. No
// sort flag is needed because DrawCameras orders world drawables afresh for each camera.
void RenderSystem::SetWorldDrawableOrder(int id, int sortingOrder) {
    for (auto* list : {&world_, &addedWorld_})
        for (auto& w : *list)
            if (w.id == id) w.order = sortingOrder;
}

// The entry is only marked here, because the callback asking for its removal may be the very one
// stored in it. Outside drawing, Compact erases it at once.
void RenderSystem::RemoveWorldDrawable(int id) {
    for (auto* list : {&world_, &addedWorld_})
        for (auto& w : *list)
            if (w.id == id) w.removed = true;
    dirty_ = true;
    if (!drawing_) Compact();
}

int RenderSystem::AddOverlay(int order, OverlayDraw draw) {
    const int id = nextId_++;
    Overlay o{id, order, seq_++, std::move(draw)};
    if (drawing_) addedOverlays_.push_back(std::move(o));
    else overlays_.push_back(std::move(o));
    // Needed for the deferred case too: Compact first merges the new overlay and then sorts, so it
    // finds its place before the next picture.
    overlaysSorted_ = false;
    return id;
}

void RenderSystem::SetOverlayOrder(int id, int order) {
    for (auto* list : {&overlays_, &addedOverlays_})
        for (auto& o : *list)
            if (o.id == id && o.order != order) {
                o.order = order;
                overlaysSorted_ = false;
            }
}

void RenderSystem::RemoveOverlay(int id) {
    for (auto* list : {&overlays_, &addedOverlays_})
        for (auto& o : *list)
            if (o.id == id) o.removed = true;
    dirty_ = true;
    if (!drawing_) Compact();
}

int RenderSystem::AddPostEffect(PostEffect effect, RendererEffect onRenderer) {
    const int id = nextId_++;
    effects_.push_back({id, std::move(effect), std::move(onRenderer)});
    return id;
}

void RenderSystem::RemovePostEffect(int id) {
    for (auto& e : effects_)
        if (e.id == id) e.removed = true;
    dirty_ = true;
    if (!drawing_) Compact();
}

// Must not run while the lists are being walked, as it moves and erases their elements. The order
// matters: additions are merged first, so one both added and removed during the same picture is
// erased here, and sorting comes last, over the final list.
void RenderSystem::Compact() {
    for (auto& w : addedWorld_) world_.push_back(std::move(w));
    addedWorld_.clear();
    for (auto& o : addedOverlays_) overlays_.push_back(std::move(o));
    addedOverlays_.clear();
    if (dirty_) {
        std::erase_if(world_, [](const World& w) { return w.removed; });
        std::erase_if(overlays_, [](const Overlay& o) { return o.removed; });
        std::erase_if(effects_, [](const Effect& e) { return e.removed; });
        dirty_ = false;
    }
    if (!overlaysSorted_) {
        // Sorting by seq within an order restores registration order even after SetOverlayOrder:
        // overlays with seq 1 and 2 that meet again at order 0 draw as 1, 2, whatever their
        // positions were before.
        std::stable_sort(overlays_.begin(), overlays_.end(), [](const Overlay& a, const Overlay& b) {
            return a.order != b.order ? a.order < b.order : a.seq < b.seq;
        });
        overlaysSorted_ = true;
    }
}

void RenderSystem::DrawCameras(Engine& engine, Renderer& target) {
    target.Clear({0, 0, 0, 1});
    cameras_ = engine.scene().FindObjectsOfType<Camera>();
    // Cameras of equal depth keep the order in which the scene returned them.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (cameras_.empty()) return;
    const auto sprites = engine.scene().FindObjectsOfType<SpriteRenderer>();
    const float w = static_cast<float>(target.Width()), h = static_cast<float>(target.Height());
    for (Camera* cam : cameras_) {
        if (cam->clearFlags == Camera::ClearFlags::SolidColor) target.Clear(cam->backgroundColor);
        items_.clear();
        long long seq = 0;
        for (SpriteRenderer* s : sprites) {
            ++seq;
            const int layer = s->gameObject().layer;
            // The layer range is checked before the shift, which is defined only for amounts below
            // the mask's width. A mask of 8 shows layer 3 alone, since (8 >> 3) & 1 is 1.
            if (!s->sprite || s->color.a <= 0.0f || layer < 0 || layer > 31 || !((cam->cullingMask >> layer) & 1)) continue;
            items_.push_back({s->sortingOrder, 0, s->transform().Position().z, seq, s});
        }
        for (const World& d : world_) {
            if (d.removed || d.layer < 0 || d.layer > 31 || !((cam->cullingMask >> d.layer) & 1)) continue;
            // The id serves as seq. Ids only grow, so world drawables with equal order are drawn
            // in registration order.
            items_.push_back({d.order, 1, 0.0f, d.id, &d});
        }
        // Within one order, sprites (kind 0) precede world drawables (kind 1). Sprites then go by
        // falling z: of two at order 5 with z 2 and z 1, the one at z 2 is drawn first and the
        // other covers it. The last key, seq, makes the result definite although std::sort is not
        // stable.
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            if (a.order != b.order) return a.order < b.order;
            if (a.kind != b.kind) return a.kind < b.kind;
            if (a.z != b.z) return a.z > b.z;
            return a.seq < b.seq;
        });
        for (const Item& it : items_) {
            if (it.kind == 1) {
                const World* d = static_cast<const World*>(it.ptr);
                Guarded("a world drawable", [&] { d->draw(target, *cam); });
                continue;
            }
            const auto* s = static_cast<const SpriteRenderer*>(it.ptr);
            const auto corners = s->WorldCorners();
            std::array<glm::vec2, 4> screen;
            float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
            for (int k = 0; k < 4; ++k) {
                screen[k] = cam->WorldToScreen(corners[k], w, h);
                minX = std::min(minX, screen[k].x); maxX = std::max(maxX, screen[k].x);
                minY = std::min(minY, screen[k].y); maxY = std::max(maxY, screen[k].y);
            }
            // Skips sprites whose screen bounds lie wholly outside. The bounds are those of all
            // four corners, so a rotated sprite is dropped only when its whole box misses the
            // picture.
            if (maxX < 0 || maxY < 0 || minX > w || minY > h) continue;
            const glm::vec2 a = s->sprite->UvMin(), b = s->sprite->UvMax();
            const std::array<glm::vec2, 4> uv{glm::vec2{a.x, a.y}, glm::vec2{b.x, a.y}, glm::vec2{b.x, b.y}, glm::vec2{a.x, b.y}};
            target.DrawQuad(s->sprite->texture().get(), screen, uv, s->color);
        }
    }
}

void RenderSystem::RunEffects(Renderer& target) {
    // Consecutive effects that work on pixels share one read-back.
    PixelBuffer pixels;
    bool read = false;
    for (const auto& e : effects_) {
        if (e.removed) continue;
        if (e.onRenderer) {
            bool done = false;
            // A renderer effect works on the target itself, so pixels changed by earlier effects
            // must be put back first. With pixel effects A and B followed by renderer effect C,
            // there is one read, A, B, one write, then C.
            if (read) target.WritePixels(pixels);
            read = false;
            // If the callback throws, done stays false and the pixel version runs, just as when it
            // returns false.
            Guarded("a post effect", [&] { done = e.onRenderer(target); });
            if (done) continue;
        }
        if (!read) pixels = target.ReadPixels();
        read = true;
        Guarded("a post effect", [&] { e.fn(pixels); });
    }
    if (read) target.WritePixels(pixels);
}

void RenderSystem::DrawOverlays(Renderer& target) {
    for (const Overlay& o : overlays_) {
        if (o.removed) continue;
        Guarded("an overlay", [&] { o.draw(target); });
        // A clip left behind by one overlay, even one that threw midway, would otherwise cut off
        // the next.
        target.ClearClip();
    }
}

void RenderSystem::DrawScene(Engine& engine, Renderer& target) {
    Compact();
    ++drawing_;
    DrawCameras(engine, target);
    RunEffects(target);
    DrawOverlays(target);
    --drawing_;
    Compact();
}

std::string RenderSystem::ResolveCapturePath(const std::string& path) const {
    std::filesystem::path p(path);
    if (p.is_absolute()) return p.string();
    std::string folder = captureFolder_;
    if (folder.empty()) {
        Engine* e = Engine::Get();
        folder = e ? e->app().PersistentDataPath() : std::string(".");
    }
    return (std::filesystem::path(folder) / p).string();
}

// Draws the scene again even at super size 1, so drawables, effects and overlays are called once
// more. The offscreen renderer keeps the screen's width and height and multiplies only the real
// pixels: 1280x720 at 2 gives a 2560x1440 PNG with the same layout.
std::string RenderSystem::CaptureNow(Engine& engine, const std::string& path, int superSize) {
    superSize = std::clamp(superSize, 1, 8);
    const std::string full = ResolveCapturePath(path);
    auto offscreen = Renderer::CreateHeadless(renderer_->Width(), renderer_->Height(), superSize);
    if (!offscreen) {
        Log::Error("Screen capture failed: no picture for " + full);
        return {};
    }
    DrawScene(engine, *offscreen);
    if (!SavePng(offscreen->ReadPixels(), full)) return {};
    written_.push_back(full);
    Log::Info(fmt::format("Screen capture written: {} ({}x{})", full, renderer_->Width() * superSize,
                          renderer_->Height() * superSize));
    return full;
}

void RenderSystem::CaptureScreenshot(const std::string& path, int superSize) {
    if (superSize < 1 || superSize > 8) {
        Log::Warning(fmt::format("Screen capture: super size {} out of 1..8, clamped", superSize));
        superSize = std::clamp(superSize, 1, 8);
    }
    pending_.push_back({path, superSize});
}

void RenderSystem::Render(Engine& engine) {
    DrawScene(engine, *renderer_);
    if (!pending_.empty()) {
        // The queue is taken over before the loop because CaptureNow runs callbacks, and one of
        // them may call CaptureScreenshot. Such a request lands in the emptied pending_ and is
        // served next frame.
        auto pending = std::move(pending_);
        pending_.clear();
        for (const auto& c : pending) {
            // At size 1 the picture just drawn is read back, without running the callbacks again;
            // other sizes need a new drawing.
            if (c.superSize == 1) {
                const std::string full = ResolveCapturePath(c.path);
                if (SavePng(renderer_->ReadPixels(), full)) {
                    written_.push_back(full);
                    Log::Info(fmt::format("Screen capture written: {} ({}x{})", full, renderer_->Width(), renderer_->Height()));
                }
            } else {
                CaptureNow(engine, c.path, c.superSize);
            }
        }
    }
    renderer_->Present();
    renderer_->Text().EndFrame();
    ++frames_;
}

} // namespace engine
