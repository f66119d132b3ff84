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
    Engine* e = Engine::Current();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

UISystem::~UISystem() {
    // Only while the render system we registered with is still the current engine's.
    if (overlayId_ && overlayOwner_ && RenderSystem::Get() == overlayOwner_) overlayOwner_->RemoveOverlay(overlayId_);
}

glm::vec2 UISystem::ScreenSize() const {
    if (provider_) {
        glm::vec2 s = provider_();
        if (s.x > 0 && s.y > 0) return s;
    }
    if (fixed_) return screen_;
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

std::vector<Canvas*> UISystem::RootCanvasesInOrder(Engine& engine) {
    std::vector<Canvas*> out;
    for (Canvas* c : engine.scene().FindObjectsOfType<Canvas>())
        if (c->IsRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UISystem::BeginFrame(Engine& engine) {
    if (!overlayId_) {
        if (RenderSystem* rs = engine.GetSystem<RenderSystem>()) {
            overlayOwner_ = rs;
            overlayId_ = rs->AddOverlay(RenderSystem::kOverlayUI, [this, &engine](Renderer& r) {
                UIRenderPainter painter(r);
                Draw(engine, painter);
            });
        }
    }
    if (EventSystem* es = EventSystem::current()) es->Process();
}


void UISystem::LateFrame(Engine& engine, float) { Refresh(engine); }

void UISystem::Refresh(Engine& engine) {
    for (Canvas* c : RootCanvasesInOrder(engine)) {
        c->Fit();
        for (Selectable* s : c->gameObject().GetComponentsInChildren<Selectable>()) s->RefreshVisuals();
        if (auto* rt = c->gameObject().GetComponent<RectTransform>()) {
            LayoutRebuilder::ForceRebuildLayout(*rt);
            for (RectTransform* r : c->gameObject().GetComponentsInChildren<RectTransform>()) r->Sync();
        }
    }
}

void UISystem::Draw(Engine& engine, UIPainter& painter) {
    for (Canvas* c : RootCanvasesInOrder(engine)) {
        if (!c->IsScreenSpace()) continue;
        UIWalker::Walk(
            *c, [&](const UIWalker::Visit& v) { v.graphic->Draw(painter); },
            [&](glm::vec4 clip) { painter.PushClip(clip); }, [&] { painter.PopClip(); });
    }
}

} // namespace engine
