#pragma once
// Pointer event interface: The pointer that pressed this object was released, wherever it is now.
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components beside UI elements. The event system calls every enabled
/// component of the receiving object that implements it. The pointer that pressed this object was released, wherever it is now.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

} // namespace engine
