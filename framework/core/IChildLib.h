#pragma once
// A library that MasterLib starts at launch (the analytics wrapper, the ad mediator).
#include <functional>

namespace ZOLT {

/// Implemented by a component on one of ZOLT3rdLib's child-library objects. Init starts the
/// library and must call `onInitDone` exactly once, on the main thread, when the library is ready
/// (at once or on a later frame). Init may throw; MasterLib's modes say what then happens.
class IChildLib {
public:
    virtual ~IChildLib() = default;
    virtual void Init(std::function<void()> onInitDone) = 0;
};

} // namespace ZOLT
