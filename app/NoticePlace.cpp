#include "app/NoticePlace.h"

#include "engine/ui/RectTransform.h"

namespace app {

void NoticePlace::LateUpdate() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    const bool play = playScreen && playScreen->ActiveInHierarchy();
    // Only between showings: a notice on its way keeps the place it started from.
    for (engine::Transform* child : transform().Children())
        if (child->gameObject().ActiveSelf()) return;
    const glm::vec2 anchor = play ? glm::vec2(0.5f, 1.0f) : glm::vec2(0.5f, 0.0f);
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
    rect->SetAnchoredPosition({0, play ? -fromTop : fromBottom});
    // The notice measures its rise, once, from where it stands when it first shows to the top
    // of the screen: it waits `rise` below the top, and showing puts it at this place.
    auto* parent = transform().Parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!parentRect) return;
    const float height = parentRect->Size().y;
    const float toTop = play ? fromTop : height - fromBottom;
    for (engine::Transform* child : transform().Children())
        if (auto* r = child->gameObject().GetComponent<engine::RectTransform>()) r->SetAnchoredPosition({0, toTop - rise});
}

} // namespace app
