#include "engine/ui/UISystem.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIPainter.h"
#include "engine/ui/UIRenderPainter.h"
#include "engine/ui/UIWalker.h"

#include <algorithm>

namespace engine {

UISystem* UISystem::Get() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

UISystem::~UISystem() {
    // Only while the render system we registered with is still the current engine's.
    if (overlayOwner_ && RenderSystem::Get() == overlayOwner_) {
        if (overlayId_) overlayOwner_->RemoveOverlay(overlayId_);
        RemoveCameraCanvases();
    }
}

void UISystem::RemoveCameraCanvases() {
    if (overlayOwner_)
        for (auto& c : cameraCanvases_) overlayOwner_->RemoveWorldDrawable(c.drawable);
    cameraCanvases_.clear();
}

void UISystem::SyncCameraCanvases(const std::vector<Canvas*>& roots, RenderSystem& rs) {
    // Canvases gone or no longer camera-drawn lose their drawable; orders follow the canvases.
    std::erase_if(cameraCanvases_, [&](CameraCanvas& c) {
        if (c.canvas && c.canvas->DrawnByCamera() && c.canvas->IsRootCanvas()) {
            if (c.canvas->sortingOrder != c.order) {
                c.order = c.canvas->sortingOrder;
                rs.SetWorldDrawableOrder(c.drawable, c.order);
            }
            return false;
        }
        rs.RemoveWorldDrawable(c.drawable);
        return true;
    });
    for (Canvas* canvas : roots) {
        if (!canvas->DrawnByCamera()) continue;
        const bool known = std::any_of(cameraCanvases_.begin(), cameraCanvases_.end(),
                                       [&](const CameraCanvas& c) { return c.canvas.Get() == canvas; });
        if (known) continue;
        Ref<Canvas> ref(canvas);
        const int id = rs.AddWorldDrawable(
            canvas->sortingOrder,
            [ref](Renderer& r, const Camera& camera) {
                if (!ref || !ref->DrawnByCamera() || ref->worldCamera.Get() != &camera) return;
                if (!ref->gameObject().ActiveInHierarchy() || !ref->Enabled()) return;
                UIRenderPainter painter(r);
                DrawCanvas(*ref, painter);
            },
            canvas->gameObject().layer);
        cameraCanvases_.push_back({ref, id, canvas->sortingOrder});
    }
}

glm::vec2 UISystem::ScreenSize() const {
    if (fixed_) return screen_;
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

void UISystem::CollectRootCanvases(Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    for (GameObject* g : engine.scene().RootObjects()) CollectCanvases(*g, out);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UISystem::CollectCanvases(GameObject& g, std::vector<Canvas*>& out) {
    if (!g.ActiveInHierarchy() || g.IsDestroyed()) return;
    if (auto* c = g.GetComponent<Canvas>()) {
        if (c->Enabled()) out.push_back(c);   // the canvases below it belong to it
        return;                               // a disabled canvas shows nothing
    }
    const auto& children = g.transform().Children();
    for (size_t k = 0; k < children.size(); ++k) CollectCanvases(children[k]->gameObject(), out);
}

std::vector<Canvas*> UISystem::RootCanvasesInOrder(Engine& engine) {
    std::vector<Canvas*> out;
    CollectRootCanvases(engine, out);
    return out;
}

void UISystem::BeginFrame(Engine& engine) {
    // A second UISystem in the same engine would draw every canvas twice: only the first draws.
    if (!overlayId_ && engine.GetSystem<UISystem>() == this) {
        if (RenderSystem* rs = engine.GetSystem<RenderSystem>()) {
            overlayOwner_ = rs;
            overlayId_ = rs->AddOverlay(RenderSystem::kOverlayUI, [this, &engine](Renderer& r) {
                UIRenderPainter painter(r);
                Draw(engine, painter);
            });
        }
    }
    if (EventSystem* es = EventSystem::Get()) es->Process();
}


void UISystem::LateFrame(Engine& engine, float) {
    if (engine.GetSystem<UISystem>() == this) Refresh(engine);
}

namespace {
/// Controls' looks before the layout (a slider's fill anchors take part in it).
void RefreshControls(GameObject& g) {
    if (!g.ActiveInHierarchy()) return;
    const auto& comps = g.Components();
    for (size_t k = 0; k < comps.size(); ++k)
        if (auto* s = dynamic_cast<Selectable*>(comps[k].get()); s && s->Enabled() && !s->IsDestroyed()) s->RefreshVisuals();
    const auto& children = g.transform().Children();
    for (size_t k = 0; k < children.size(); ++k) RefreshControls(children[k]->gameObject());
}

/// Transforms in agreement with the rectangles, parents first.
void SyncTree(GameObject& g) {
    if (!g.ActiveInHierarchy()) return;
    if (auto* rt = g.GetComponent<RectTransform>()) rt->Sync();
    const auto& children = g.transform().Children();
    for (size_t k = 0; k < children.size(); ++k) SyncTree(children[k]->gameObject());
}
} // namespace

void UISystem::Refresh(Engine& engine) {
    CollectRootCanvases(engine, canvases_);
    // Before drawing: the canvases their cameras draw get (or lose) their world drawables.
    if (overlayId_ && overlayOwner_ && RenderSystem::Get() == overlayOwner_) SyncCameraCanvases(canvases_, *overlayOwner_);
    for (Canvas* c : canvases_) {
        c->Fit();
        RefreshControls(c->gameObject());
        if (auto* rt = c->gameObject().GetComponent<RectTransform>()) {
            LayoutRebuilder::ForceRebuildLayout(*rt);
            SyncTree(c->gameObject());
        }
    }
}

void UISystem::Draw(Engine& engine, UIPainter& painter) {
    CollectRootCanvases(engine, drawList_);
    // What lies under an opaque element over the whole screen (a screen built over another,
    // the loading screen over the menus) is not drawn at all, its labels not even rasterised.
    // (One reference in each callback: a std::function keeps that small a capture without
    // allocating.)
    struct Count {
        glm::vec2 screen;
        int visits = 0, firstShown = 0;
    } count{ScreenSize()};
    for (Canvas* c : drawList_) {
        if (!c->IsScreenSpace() || c->DrawnByCamera()) continue;
        UIWalker::Walk(*c, [&count](const UIWalker::Visit& v) {
            if (v.clips->empty() && v.graphic->CoversScreen(count.screen)) count.firstShown = count.visits;
            ++count.visits;
        });
    }
    int visits = 0;
    for (Canvas* c : drawList_) {
        if (!c->IsScreenSpace() || c->DrawnByCamera()) continue;
        DrawCanvas(*c, painter, count.firstShown, visits);
    }
}

void UISystem::DrawCanvas(Canvas& canvas, UIPainter& painter) {
    int visits = 0;
    DrawCanvas(canvas, painter, 0, visits);
}

void UISystem::DrawCanvas(Canvas& canvas, UIPainter& painter, int firstShown, int& visits) {
    struct Pass {
        UIPainter& painter;
        int firstShown;
        int& visits;
    } pass{painter, firstShown, visits};
    UIWalker::Walk(
        canvas,
        [&pass](const UIWalker::Visit& v) {
            if (pass.visits++ >= pass.firstShown) v.graphic->Draw(pass.painter);
        },
        [&painter](glm::vec4 clip) { painter.PushClip(clip); }, [&painter] { painter.PopClip(); });
}

} // namespace engine
