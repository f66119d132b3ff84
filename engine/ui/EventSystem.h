#pragma once
// Turns pointer input into UI events and answers which UI elements lie under a screen point.
#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

#include <glm/glm.hpp>

#include <map>
#include <vector>

namespace engine {

/// Place one in the scene. Each frame (UISystem's BeginFrame, or its own Update when there is
/// no UISystem) it reads Input: every touch is a pointer of its own, otherwise the mouse's
/// button 0 is. Routing per pointer:
///  - press: the top-most element hit gets OnPointerDown — on its object, or on the nearest
///    ancestor that handles it; that object (or failing that the nearest click handler)
///    becomes the pressed object. The nearest drag handler becomes the drag target.
///  - move while pressed: once the pointer has moved `pixelDragThreshold` pixels the drag
///    target gets OnBeginDrag, then OnDrag on every move; when the drag target is not the
///    pressed object, the pressed object gets OnPointerUp at that moment and no click follows.
///  - release: the pressed object gets OnPointerUp wherever the pointer is; it gets
///    OnPointerClick if the release is over it (or a child without a click handler of its own);
///    the drag target gets OnEndDrag. A cancelled touch releases without a click.
/// Only active objects with enabled handler components receive events. A handler that throws
/// is logged and the routing goes on.
class EventSystem : public Component {
    ENGINE_COMPONENT(EventSystem)
public:
    int pixelDragThreshold = 10;

    /// The active, enabled EventSystem of the current engine's scene; failing that the current
    /// UISystem's built-in one; nullptr without either.
    static EventSystem* Get();

    /// Every raycast-target graphic whose rectangle contains the screen point (inside its
    /// masks), on screen-space canvases, top-most first.
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) const;
    void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) const;
    /// Whether the primary pointer's position is over any UI element.
    bool IsPointerOverGameObject() const;

    /// Processes this frame's pointer input (see the class comment). Called once per frame.
    void Process();

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    void ProcessPointer(int id, glm::vec2 position, bool pressed, bool held, bool released, bool cancelled);
    void ProcessDrag(PointerEventData& pd);
    std::map<int, PointerEventData> pointers_;
    long long processedFrame_ = -1;
};

} // namespace engine
