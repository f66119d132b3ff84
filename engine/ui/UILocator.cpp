/*
 * Looks up UI elements by walking the scene's objects and comparing their name chains with a slash
 * path; the point lookup builds on the same search and is empty when that finds nothing.
 */
#include "engine/ui/UILocator.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <string_view>

namespace engine {

namespace {
/// Whether the object's name and its ancestors' names end with the path "a/b/c".
bool MatchesPath(const GameObject& g, std::string_view path) {
    const Transform* t = &g.transform();
    while (true) {
        // Works from the last segment upwards: for "Panel/Play" the object must be named Play and
        // its parent Panel. Running out of parents before segments is a mismatch.
        size_t slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!t || t->gameObject().name != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        t = t->Parent();
    }
}
} // namespace

RectTransform* UILocator::Find(const std::string& name) {
    Engine* e = Engine::Get();
    if (!e || name.empty()) return nullptr;
    for (GameObject* g : e->scene().AllObjects()) {
        if (!g->ActiveInHierarchy() || !MatchesPath(*g, name)) continue;
        auto* rt = g->GetComponent<RectTransform>();
        if (rt && g->GetComponentInParent<Canvas>()) return rt;
    }
    return nullptr;
}

std::optional<glm::vec2> UILocator::ScreenPointOf(const std::string& name) {
    RectTransform* rt = Find(name);
    if (!rt) return std::nullopt;
    auto c = rt->GetWorldCorners();
    // The mean of the four corners is the centre even when the rectangle is rotated.
    return glm::vec2((c[0] + c[1] + c[2] + c[3]) * 0.25f);
}

} // namespace engine
