#pragma once
// Starts the framework's child libraries (analytics wrapper, ad mediator) in the order of
// ZOLT3rdLib's list.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace ZOLT {

class ZOLT3rdLib;

/// Lives on a child of the root's object. Two modes:
///  - ordered (`_isInitByOrder`): each library starts only after the previous one called its done
///    callback; onAllInitDone runs inside the last one's. Nothing is caught: an Init that throws
///    propagates to whoever ran that step, and the rest never start.
///  - all at once: every library's Init is called in list order, an Init that throws is logged and
///    never counted as done; a routine waits (one check per frame) until every library reported.
class MasterLib : public engine::Component {
    ENGINE_COMPONENT(MasterLib)
public:
    engine::Ref<ZOLT3rdLib> kestan3RdLib;
    bool _isInitByOrder = false;
    std::vector<engine::Ref<engine::GameObject>> _doneLib;

    /// Finds the root among the component's parents.
    void Awake() override;
    unsigned FrameCalls() const override { return 0; }

    /// Starts every library of the root's `_childLibs`. An empty list in ordered mode calls
    /// onAllInitDone at once (there is no last library to do it).
    void InitChildLib(std::function<void()> onAllInitDone);

private:
    void InitNext(std::shared_ptr<std::vector<engine::Ref<engine::GameObject>>> queue, size_t index,
                  std::function<void()> onAllInitDone);
    engine::Routine WaitAllDone(size_t expected, std::function<void()> onAllInitDone);
};

} // namespace ZOLT
