/*
 * Lays out a UI subtree by walking its active objects twice per axis: Calculate gathers sizes from
 * the leaves up, then Control applies rectangles from the root down. Both recurse through the
 * Transforms' children, skip an inactive object with all below it, and wrap each layout call in
 * Guarded. Nothing is stored here between passes; results stay in the components.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <exception>
#include <functional>

namespace engine {

namespace {

/// Calls f on every enabled component of g implementing I, by index (a layout step may add
/// components; none removes them before the end of the frame).
template <class I, class F>
void ForEachEnabled(GameObject& g, F f) {
    const auto& comps = g.Components();
    // The size is read again at each step, so a component that f adds is visited in this same
    // loop.
    for (size_t k = 0; k < comps.size(); ++k) {
        Component* c = comps[k].get();
        if (auto* i = dynamic_cast<I*>(c); i && c->Enabled() && !c->IsDestroyed()) f(i);
    }
}

void Guarded(GameObject& g, const std::function<void()>& f) {
    Guard(f, [&g](const Thrown& t) { return fmt::format("layout of '{}' failed: {}", g.name, t.Message()); }, &g);
}

void Calculate(GameObject& g, bool vertical) {
    if (!g.ActiveInHierarchy()) return;
    const auto& children = g.transform().Children();
    for (size_t k = 0; k < children.size(); ++k) Calculate(children[k]->gameObject(), vertical);
    ForEachEnabled<ILayoutElement>(g, [&](ILayoutElement* e) {
        Guarded(g, [&] { vertical ? e->CalculateLayoutInputVertical() : e->CalculateLayoutInputHorizontal(); });
    });
}

void Control(GameObject& g, bool vertical) {
    if (!g.ActiveInHierarchy()) return;
    // The object's own fitters first, then its groups.
    for (int pass = 0; pass < 2; ++pass)
        ForEachEnabled<ILayoutController>(g, [&](ILayoutController* c) {
            // Pass 0 takes the fitters and pass 1 the rest, so a group works from the size its own
            // object's fitter has just set.
            bool self = dynamic_cast<ILayoutSelfController*>(c) != nullptr;
            if (self != (pass == 0)) return;
            Guarded(g, [&] { vertical ? c->SetLayoutVertical() : c->SetLayoutHorizontal(); });
        });
    const auto& children = g.transform().Children();
    for (size_t k = 0; k < children.size(); ++k) Control(children[k]->gameObject(), vertical);
}

} // namespace

void LayoutRebuilder::ForceRebuildLayout(RectTransform& root) {
    if (!root.HasOwner()) return;
    GameObject& g = root.gameObject();
    Calculate(g, false);
    Control(g, false);
    // Runs after the horizontal layout, so an element can derive its height from the width just
    // set.
    Calculate(g, true);
    Control(g, true);
}

} // namespace engine
