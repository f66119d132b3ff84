#pragma once
// Slides a UI element in and out: the buffet menu's next control, replay control and title panel.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec3.hpp>

#include <functional>

namespace game {

/// `ShowItem` puts the element at `posHide` and slides it to `posShow` with a quadratic ease-out;
/// `HideItem` slides it back with a quadratic ease-in. Only x and y of the positions are used.
/// The element's anchors are expected at its parent's centre, so its local and anchored positions
/// agree. Without `rect` nothing moves; the flag still follows the calls.
class ItemMove : public engine::Component {
    ENGINE_COMPONENT(ItemMove)
public:
    glm::vec3 posShow{0.0f};
    glm::vec3 posHide{0.0f};
    float timeDelay = 0.3f;   ///< seconds per slide
    engine::Ref<engine::RectTransform> rect;
    /// A slide-in has completed and no slide-out has started since.
    bool isShow = false;

    bool isCanvas() const { return static_cast<bool>(rect); }
    void ShowItem();
    /// The callback is kept for callers that pass one; it is not called.
    void HideItem(const std::function<void()>& callback = nullptr);

    void Start() override { isShow = false; }
    unsigned FrameCalls() const override { return 0; }
};

} // namespace game
