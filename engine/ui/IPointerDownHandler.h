#pragma once
// Pointer event interface: The pointer was pressed on this object or on a child that has no handler of its own.
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components beside UI elements. The event system calls every enabled
/// component of the receiving object that implements it. The pointer was pressed on this object or on a child that has no handler of its own.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

} // namespace engine
