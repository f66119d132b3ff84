/*
 * Walks a canvas's object tree depth first and reports each enabled graphic together with the
 * clips in force at that moment. Masks push a clip on the way down and pop it on the way up, so
 * the clip stack always matches the current branch. Drawing uses the enter and leave callbacks to
 * set the same clips on its painter.
 */
#include "engine/ui/UIWalker.h"

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

namespace {
struct Walker {
    const std::function<void(const UIWalker::Visit&)>& visit;
    const std::function<void(glm::vec4)>& enter;
    const std::function<void()>& leave;
    std::vector<glm::vec4> clips;

    void Go(GameObject& g) {
        if (!g.ActiveInHierarchy() || g.IsDestroyed()) return;
        bool masked = false;
        if (auto* m = g.GetComponent<RectMask2D>(); m && m->Enabled()) {
            if (auto* rt = g.GetComponent<RectTransform>()) {
                Rect r = rt->WorldRect();
                glm::vec4 clip{r.x, r.y, r.width, r.height};
                if (!clips.empty()) {
                    const glm::vec4& o = clips.back();
                    // Example: an outer mask over x 0 to 100 and an inner one over 80 to 140 give
                    // x 80, width 20. Masks that don't overlap give a width or height of 0, never
                    // a negative one.
                    float x0 = std::max(clip.x, o.x), y0 = std::max(clip.y, o.y);
                    float x1 = std::min(clip.x + clip.z, o.x + o.z), y1 = std::min(clip.y + clip.w, o.y + o.w);
                    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                }
                clips.push_back(clip);
                masked = true;
                if (enter) enter(clip);
            }
        }
        // By index: drawing and ray casts change no hierarchy, but stay safe if one grew it.
        const auto& comps = g.Components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            auto* gr = dynamic_cast<Graphic*>(c);
            if (!gr || c->IsDestroyed() || !gr->Enabled()) continue;
            // The visit gets a pointer to the live stack, so the clips must be read during the
            // call.
            visit(UIWalker::Visit{gr, &clips});
        }
        const auto& children = g.transform().Children();
        for (size_t i = 0; i < children.size(); ++i) Go(children[i]->gameObject());
        // Popped only if this object pushed, which keeps enter and leave calls paired.
        if (masked) {
            clips.pop_back();
            if (leave) leave();
        }
    }
};
} // namespace

void UIWalker::Walk(Canvas& root, const std::function<void(const Visit&)>& visit,
                    const std::function<void(glm::vec4)>& enterMask, const std::function<void()>& leaveMask) {
    if (!root.HasOwner()) return;
    Walker w{visit, enterMask, leaveMask, {}};
    w.Go(root.gameObject());
}

bool UIWalker::InsideClips(const std::vector<glm::vec4>& clips, glm::vec2 p) {
    // Edges count as inside, and an empty list accepts every point.
    for (auto& c : clips)
        if (p.x < c.x || p.y < c.y || p.x > c.x + c.z || p.y > c.y + c.w) return false;
    return true;
}

} // namespace engine
