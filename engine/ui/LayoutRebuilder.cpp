#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <exception>
#include <functional>

namespace engine {

namespace {

template <class I>
std::vector<I*> Enabled(GameObject& g) {
    std::vector<I*> out;
    for (auto& c : g.Components())
        if (auto* i = dynamic_cast<I*>(c.get()); i && c->Enabled() && !c->IsDestroyed()) out.push_back(i);
    return out;
}

void Guard(GameObject& g, const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("layout of '{}' failed: {}", g.name, e.what()), &g);
    }
}

void Calculate(GameObject& g, bool vertical) {
    if (!g.ActiveInHierarchy()) return;
    auto children = g.transform().Children();
    for (Transform* c : children) Calculate(c->gameObject(), vertical);
    for (auto* e : Enabled<ILayoutElement>(g))
        Guard(g, [&] { vertical ? e->CalculateLayoutInputVertical() : e->CalculateLayoutInputHorizontal(); });
}

void Control(GameObject& g, bool vertical) {
    if (!g.ActiveInHierarchy()) return;
    auto controllers = Enabled<ILayoutController>(g);
    for (int pass = 0; pass < 2; ++pass)
        for (auto* c : controllers) {
            bool self = dynamic_cast<ILayoutSelfController*>(c) != nullptr;
            if (self != (pass == 0)) continue;
            Guard(g, [&] { vertical ? c->SetLayoutVertical() : c->SetLayoutHorizontal(); });
        }
    auto children = g.transform().Children();
    for (Transform* c : children) Control(c->gameObject(), vertical);
}

} // namespace

void LayoutRebuilder::ForceRebuildLayout(RectTransform& root) {
    if (!root.HasOwner()) return;
    GameObject& g = root.gameObject();
    Calculate(g, false);
    Control(g, false);
    Calculate(g, true);
    Control(g, true);
}

} // namespace engine
